// The TOML notify editor on any text: the result parses, the app's command is the top-level
// notify, every other value is unchanged, installing twice changes nothing, and the uninstall gives
// the input back (byte for byte when it had no notify of its own, value for value otherwise).
#include "FuzzCheck.h"

#include "sessions/TomlNotifyEditing.h"

#include <QStringDecoder>

#include <toml++/toml.h>

using namespace quorvel;

namespace {

const QStringList kOurs = {"/usr/bin/python3", "/h/.vestrel/ingest_hook_event.py", "codex",
                           "--vestrel-codex-notify"};

std::optional<toml::table> parsed(const QByteArray& text) {
    try {
        return toml::parse(std::string_view(text.constData(), size_t(text.size())));
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

toml::table withoutNotify(toml::table table) {
    table.erase("notify");
    return table;
}

std::optional<QStringList> notifyOf(const toml::table& table) {
    const toml::array* array = table["notify"].as_array();
    if (!array)
        return std::nullopt;
    QStringList items;
    for (const toml::node& item : *array) {
        if (!item.is_string())
            return std::nullopt;
        const std::string text = *item.value<std::string>();
        // As written: a leading U+FEFF is part of the item.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        items.append(decoder(QByteArrayView(text.data(), qsizetype(text.size()))));
    }
    return items;
}

// What the editor wrote is what it was asked for, and everything else is what `before` holds.
void checkEdit(const TomlEdit& edit, const toml::table& before, const std::optional<QStringList>& notify) {
    FUZZ_CHECK(!edit.error);
    const std::optional<toml::table> after = parsed(edit.text);
    FUZZ_CHECK(after);
    FUZZ_CHECK(notifyOf(*after) == notify);
    FUZZ_CHECK(after->contains("notify") == notify.has_value());
    FUZZ_CHECK(withoutNotify(*after) == withoutNotify(before));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<toml::table> before = parsed(text);
    const TomlKeyRange range = findTomlKeyRange("notify", text);
    const TomlEdit installed = renderTomlKey("notify", kOurs, QByteArray(kCodexMarkerComment), text);
    if (!before) {
        FUZZ_CHECK(range.error && installed.error && installed.error == range.error);
        return 0;
    }
    if (range.error) {
        // Only a notify that is not a list of strings is refused.
        FUZZ_CHECK(before->contains("notify") && !notifyOf(*before));
        FUZZ_CHECK(installed.error == range.error);
        return 0;
    }
    FUZZ_CHECK(range.items == notifyOf(*before));
    checkEdit(installed, *before, kOurs);

    const TomlEdit again = renderTomlKey("notify", kOurs, QByteArray(kCodexMarkerComment), installed.text);
    FUZZ_CHECK(!again.error && again.text == installed.text);

    if (range.items && !range.items->isEmpty()) {
        const TomlEdit restored = renderTomlKey("notify", *range.items, std::nullopt, installed.text);
        checkEdit(restored, *before, range.items);
    } else {
        const TomlEdit removed = removeTomlKey("notify", kCodexMarkerComment, installed.text);
        if (range.items)
            checkEdit(removed, *before, std::nullopt);
        else
            FUZZ_CHECK(!removed.error && removed.text == text);
    }
    return 0;
}
