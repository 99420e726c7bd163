#include "sessions/HookSettingsEditing.h"

#include "sessions/HookHelperScript.h"
#include "sessions/JsonSpans.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString kRootKey = QStringLiteral("/");
const QString kHooksKey = QStringLiteral("/hooks");

QString eventKey(const QByteArray& event) {
    return kHooksKey + QLatin1Char('/') + QString::fromUtf8(event);
}

QString notEditable(const QString& what) {
    return what + QStringLiteral(", so it was left unchanged");
}

const QString kNotReadBack = notEditable(QStringLiteral("the edited file would not read back as intended"));

bool isOwnHook(const JsonNode& hook) {
    if (!hook.isObject())
        return false;
    const JsonNode* command = hook.member("command");
    return command && command->isString() && command->text.contains(kHookMarkerWord);
}

// The hooks array of a group, when the group has the shape that holds commands.
const JsonNode* groupHooks(const JsonNode& group) {
    const JsonNode* hooks = group.isObject() ? group.member("hooks") : nullptr;
    return hooks && hooks->isArray() ? hooks : nullptr;
}

qsizetype countOwnHooks(const JsonNode& root) {
    qsizetype count = 0;
    const JsonNode* hooks = root.isObject() ? root.member("hooks") : nullptr;
    if (!hooks || !hooks->isObject())
        return 0;
    for (const JsonMember& event : hooks->members) {
        for (const JsonNode& group : event.value.elements) {
            if (const JsonNode* list = groupHooks(group))
                count += std::count_if(list->elements.begin(), list->elements.end(), isOwnHook);
        }
    }
    return count;
}

// The value with the app's entries taken out, and every event list and "hooks" object that is
// then empty: what must not change when the app's entries go in or out.
JsonNode withoutOwnHooks(JsonNode root) {
    if (!root.isObject())
        return root;
    auto hooksIt = std::find_if(root.members.begin(), root.members.end(),
                                [](const JsonMember& m) { return m.key == "hooks"; });
    if (hooksIt == root.members.end() || !hooksIt->value.isObject())
        return root;
    std::vector<JsonMember>& events = hooksIt->value.members;
    for (JsonMember& event : events) {
        std::vector<JsonNode> kept;
        for (JsonNode& group : event.value.elements) {
            const auto list = std::find_if(group.members.begin(), group.members.end(),
                                           [](const JsonMember& m) { return m.key == "hooks"; });
            if (groupHooks(group) && std::erase_if(list->value.elements, isOwnHook) > 0 &&
                list->value.elements.empty())
                continue;
            kept.push_back(std::move(group));
        }
        event.value.elements = std::move(kept);
    }
    std::erase_if(events, [](const JsonMember& e) { return e.value.isArray() && e.value.elements.empty(); });
    if (events.empty())
        root.members.erase(hooksIt);
    return root;
}

struct Edit {
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArray text;
};

std::optional<QByteArray> applyEdits(QByteArrayView text, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    QByteArray result;
    qsizetype at = 0;
    for (const Edit& edit : edits) {
        if (edit.begin < at || edit.end < edit.begin || edit.end > text.size())
            return std::nullopt;
        result += text.sliced(at, edit.begin - at);
        result += edit.text;
        at = edit.end;
    }
    result += text.sliced(at);
    return result;
}

qsizetype itemBegin(const JsonNode& container, qsizetype i) {
    return container.isObject() ? container.members[i].keyBegin : container.elements[i].begin;
}

qsizetype itemEnd(const JsonNode& container, qsizetype i) {
    return container.isObject() ? container.members[i].value.end : container.elements[i].end;
}

bool isJsonSpace(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Replaces what stands between the container's brackets.
Edit innerEdit(const JsonNode& container, const QByteArray& text) {
    return {container.begin + 1, container.end - 1, text};
}

// Takes the items at `removed` (ascending, not all of them) out of the container with the comma
// and blanks that tie each run of them to its neighbour. Removing the last items undoes exactly
// what appending them added.
void removeItems(const JsonNode& container, const std::vector<qsizetype>& removed, std::vector<Edit>& edits) {
    for (size_t k = 0; k < removed.size();) {
        size_t last = k;
        while (last + 1 < removed.size() && removed[last + 1] == removed[last] + 1)
            ++last;
        const qsizetype first = removed[k];
        if (first > 0)
            edits.push_back({itemEnd(container, first - 1), itemEnd(container, removed[last]), {}});
        else
            edits.push_back({itemBegin(container, first), itemBegin(container, removed[last] + 1), {}});
        k = last + 1;
    }
}

// The container is left empty: its recorded inner text comes back, or it goes.
bool restoreEmpty(const JsonNode& container, const QString& key, const EmptyHookContainers& emptyBefore,
                  std::vector<Edit>& edits) {
    if (!emptyBefore.contains(key))
        return false;
    const QByteArray inner = emptyBefore.value(key);
    edits.push_back(innerEdit(container, isJsonSpace(inner) ? inner : QByteArray()));
    return true;
}

// Edits taking the app's hook objects out under every event. False when there are none.
bool planRemoval(const JsonNode& root, const EmptyHookContainers& emptyBefore, std::vector<Edit>& edits) {
    const auto hooksIt = std::find_if(root.members.begin(), root.members.end(),
                                      [](const JsonMember& m) { return m.key == "hooks"; });
    if (hooksIt == root.members.end() || !hooksIt->value.isObject())
        return false;
    const JsonNode& hooks = hooksIt->value;
    bool changed = false;
    std::vector<qsizetype> emptiedEvents;
    for (size_t e = 0; e < hooks.members.size(); ++e) {
        const JsonMember& event = hooks.members[e];
        const JsonNode& groups = event.value;
        std::vector<qsizetype> goneGroups;
        for (size_t g = 0; g < groups.elements.size(); ++g) {
            const JsonNode* list = groupHooks(groups.elements[g]);
            if (!list)
                continue;
            std::vector<qsizetype> own;
            for (size_t i = 0; i < list->elements.size(); ++i) {
                if (isOwnHook(list->elements[i]))
                    own.push_back(qsizetype(i));
            }
            if (own.empty())
                continue;
            changed = true;
            if (own.size() == list->elements.size())
                goneGroups.push_back(qsizetype(g));
            else
                removeItems(*list, own, edits);
        }
        if (goneGroups.empty())
            continue;
        if (goneGroups.size() < groups.elements.size())
            removeItems(groups, goneGroups, edits);
        else if (!restoreEmpty(groups, eventKey(event.key), emptyBefore, edits))
            emptiedEvents.push_back(qsizetype(e));
    }
    if (emptiedEvents.empty())
        return changed;
    if (emptiedEvents.size() < hooks.members.size()) {
        removeItems(hooks, emptiedEvents, edits);
    } else if (!restoreEmpty(hooks, kHooksKey, emptyBefore, edits)) {
        if (root.members.size() > 1)
            removeItems(root, {qsizetype(hooksIt - root.members.begin())}, edits);
        else if (!restoreEmpty(root, kRootKey, emptyBefore, edits))
            edits.push_back(innerEdit(root, {}));
    }
    return true;
}

// How the user's file is laid out, to write the app's entries alike.
struct FileStyle {
    JsonLayout pretty;
    bool prettyEmpty = true; // whether an empty container gets its items on lines of their own
};

qsizetype lineStart(QByteArrayView text, qsizetype at) {
    const qsizetype newline = at > 0 ? text.lastIndexOf('\n', at - 1) : -1;
    return newline + 1;
}

QByteArray lineIndent(QByteArrayView text, qsizetype at) {
    qsizetype i = lineStart(text, at);
    const qsizetype start = i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return text.sliced(start, i - start).toByteArray();
}

bool startsItsLine(QByteArrayView text, qsizetype at) {
    return lineIndent(text, at).size() == at - lineStart(text, at);
}

// ":" and the blanks after it, as the member was written.
QByteArray colonOf(QByteArrayView text, const JsonMember& member) {
    qsizetype i = member.value.begin;
    while (i > member.keyBegin && text[i - 1] != ':')
        --i;
    return i > member.keyBegin ? text.sliced(i - 1, member.value.begin - i + 1).toByteArray()
                               : QByteArray(": ");
}

FileStyle styleOf(QByteArrayView text, const JsonNode& root) {
    FileStyle style;
    const qsizetype newline = text.indexOf('\n');
    if (newline > 0 && text[newline - 1] == '\r')
        style.pretty.lineBreak = "\r\n";
    if (root.members.empty())
        return style;
    const JsonMember& first = root.members.front();
    style.pretty.colon = colonOf(text, first);
    style.prettyEmpty = text.sliced(root.begin, root.end - root.begin).contains('\n');
    if (startsItsLine(text, first.keyBegin) && lineStart(text, first.keyBegin) > root.begin) {
        const QByteArray rootIndent = lineIndent(text, root.begin);
        const QByteArray indent = lineIndent(text, first.keyBegin);
        if (indent.size() > rootIndent.size() && indent.startsWith(rootIndent))
            style.pretty.unit = indent.sliced(rootIndent.size());
    }
    return style;
}

struct NewItem {
    QByteArray key; // for a member of an object
    JsonNode value;
};

QByteArray writeItem(const NewItem& item, const QByteArray& indent, const JsonLayout& layout) {
    const QByteArray value = writeJson(item.value, indent, layout);
    return item.key.isNull() ? value : quotedJsonString(item.key) + layout.colon + value;
}

// Appends items to a container, laid out like the items already in it.
Edit appendItems(QByteArrayView text, const JsonNode& container, const std::vector<NewItem>& items,
                 const FileStyle& style) {
    QByteArray added;
    const qsizetype count = container.itemCount();
    if (count == 0) {
        if (style.prettyEmpty) {
            const QByteArray indent = lineIndent(text, container.begin);
            const QByteArray inner = indent + style.pretty.unit;
            for (size_t i = 0; i < items.size(); ++i)
                added += QByteArray(i > 0 ? "," : "") + style.pretty.lineBreak + inner +
                         writeItem(items[i], inner, style.pretty);
            added += style.pretty.lineBreak + indent;
        } else {
            const JsonLayout compact{{}, {}, ",", style.pretty.colon.trimmed()};
            for (size_t i = 0; i < items.size(); ++i)
                added += QByteArray(i > 0 ? "," : "") + writeItem(items[i], {}, compact);
        }
        return innerEdit(container, added);
    }

    const qsizetype lastBegin = itemBegin(container, count - 1);
    const qsizetype lastEnd = itemEnd(container, count - 1);
    const bool onLines =
        text.sliced(container.begin, itemBegin(container, 0) - container.begin).contains('\n');
    if (onLines) {
        const QByteArray indent =
            lineIndent(text, startsItsLine(text, lastBegin) ? lastBegin : itemBegin(container, 0));
        for (const NewItem& item : items)
            added += "," + style.pretty.lineBreak + indent + writeItem(item, indent, style.pretty);
    } else {
        // The blanks after the comma before the last item, or after the opening bracket.
        QByteArrayView gap = text.sliced(container.begin + 1, itemBegin(container, 0) - container.begin - 1);
        if (count >= 2) {
            const qsizetype previousEnd = itemEnd(container, count - 2);
            gap = text.sliced(previousEnd, lastBegin - previousEnd);
            gap = gap.sliced(gap.indexOf(',') + 1);
        }
        // Items written tight stay tight; where the colons have a blank after them, so do the commas.
        const QByteArray separator =
            "," + (gap.isEmpty() && style.pretty.colon.endsWith(' ') ? QByteArray(" ") : gap.toByteArray());
        const JsonLayout compact{{}, {}, separator, style.pretty.colon};
        for (const NewItem& item : items)
            added += separator + writeItem(item, {}, compact);
    }
    return {lastEnd, lastEnd, added};
}

JsonNode hookGroup(const OwnHook& hook) {
    JsonNode command;
    command.kind = JsonNode::Kind::object;
    command.members = {{"type", 0, JsonNode::string("command")},
                       {"command", 0, JsonNode::string(hook.command.toUtf8())}};
    JsonNode list;
    list.kind = JsonNode::Kind::array;
    list.elements = {command};
    JsonNode group;
    group.kind = JsonNode::Kind::object;
    group.members = {{"matcher", 0, JsonNode::string("*")}, {"hooks", 0, list}};
    return group;
}

JsonNode groupList(const OwnHook& hook) {
    JsonNode groups;
    groups.kind = JsonNode::Kind::array;
    groups.elements = {hookGroup(hook)};
    return groups;
}

struct Understood {
    std::optional<JsonNode> root;
    std::optional<QString> error;
};

Understood understand(QByteArrayView text) {
    JsonReading reading = readJsonSpans(text);
    if (!reading.root)
        return {std::nullopt,
                notEditable(QStringLiteral("the file is not valid JSON (%1)").arg(reading.error))};
    if (!reading.root->isObject())
        return {std::nullopt, notEditable(QStringLiteral("the file does not hold a JSON object"))};
    return {std::move(reading.root), std::nullopt};
}

// The edit, when it is understood, holds `ownCount` hook objects of the app and, apart from them,
// the values of `before`.
bool readsBack(const QByteArray& text, const JsonNode& before, qsizetype ownCount,
               JsonNode* after = nullptr) {
    const Understood result = understand(text);
    if (!result.root || countOwnHooks(*result.root) != ownCount ||
        !sameJson(withoutOwnHooks(*result.root), withoutOwnHooks(before)))
        return false;
    if (after)
        *after = *result.root;
    return true;
}

} // namespace

bool holdsOwnHook(QByteArrayView text) {
    const Understood settings = understand(text);
    return settings.root && countOwnHooks(*settings.root) > 0;
}

HookSettingsEdit removeOwnHooks(QByteArrayView text, const EmptyHookContainers& emptyBefore) {
    HookSettingsEdit result;
    const Understood settings = understand(text);
    if (settings.error) {
        result.error = settings.error;
        return result;
    }
    std::vector<Edit> edits;
    if (!planRemoval(*settings.root, emptyBefore, edits)) {
        result.text = text.toByteArray();
        return result;
    }
    const std::optional<QByteArray> edited = applyEdits(text, edits);
    if (!edited || !readsBack(*edited, *settings.root, 0)) {
        result.error = kNotReadBack;
        return result;
    }
    result.text = *edited;
    result.changed = true;
    return result;
}

HookSettingsEdit installOwnHooks(QByteArrayView text, const QList<OwnHook>& hooks,
                                 const EmptyHookContainers& emptyBefore) {
    HookSettingsEdit result;
    const Understood settings = understand(text);
    if (settings.error) {
        result.error = settings.error;
        return result;
    }
    const JsonNode* hooksValue = settings.root->member("hooks");
    if (hooksValue && !hooksValue->isObject()) {
        result.error = notEditable(QStringLiteral("its \"hooks\" value is not an object"));
        return result;
    }
    for (const OwnHook& hook : hooks) {
        const JsonNode* groups = hooksValue ? hooksValue->member(hook.event) : nullptr;
        if (groups && !groups->isArray()) {
            result.error = notEditable(QStringLiteral("its \"hooks\" entry \"%1\" is not a list")
                                           .arg(QString::fromUtf8(hook.event)));
            return result;
        }
    }

    // First the file as it is without the app's entries; then the entries go in at the ends.
    QByteArray base = text.toByteArray();
    std::vector<Edit> removal;
    if (planRemoval(*settings.root, emptyBefore, removal)) {
        const std::optional<QByteArray> removed = applyEdits(text, removal);
        if (!removed) {
            result.error = kNotReadBack;
            return result;
        }
        base = *removed;
    }
    JsonNode root;
    if (!readsBack(base, *settings.root, 0, &root)) {
        result.error = kNotReadBack;
        return result;
    }

    const JsonNode* baseHooks = root.member("hooks");
    if (root.members.empty())
        result.emptyBefore.insert(kRootKey, base.sliced(root.begin + 1, root.end - root.begin - 2));
    if (baseHooks && baseHooks->members.empty())
        result.emptyBefore.insert(kHooksKey,
                                  base.sliced(baseHooks->begin + 1, baseHooks->end - baseHooks->begin - 2));
    for (const OwnHook& hook : hooks) {
        const JsonNode* groups = baseHooks ? baseHooks->member(hook.event) : nullptr;
        if (groups && groups->elements.empty())
            result.emptyBefore.insert(eventKey(hook.event),
                                      base.sliced(groups->begin + 1, groups->end - groups->begin - 2));
    }

    const FileStyle style = styleOf(base, root);
    std::vector<Edit> edits;
    std::vector<NewItem> newEvents;
    for (const OwnHook& hook : hooks) {
        const JsonNode* groups = baseHooks ? baseHooks->member(hook.event) : nullptr;
        if (groups)
            edits.push_back(appendItems(base, *groups, {{QByteArray(), hookGroup(hook)}}, style));
        else
            newEvents.push_back({hook.event, groupList(hook)});
    }
    if (baseHooks && !newEvents.empty()) {
        edits.push_back(appendItems(base, *baseHooks, newEvents, style));
    } else if (!baseHooks) {
        NewItem hooksItem{"hooks", {}};
        hooksItem.value.kind = JsonNode::Kind::object;
        for (NewItem& event : newEvents)
            hooksItem.value.members.push_back({event.key, 0, std::move(event.value)});
        edits.push_back(appendItems(base, root, {hooksItem}, style));
    }

    const std::optional<QByteArray> installed = applyEdits(base, edits);
    JsonNode after;
    if (!installed || !readsBack(*installed, *settings.root, hooks.size(), &after)) {
        result.error = kNotReadBack;
        return result;
    }
    // Each of the app's groups stands last under its event.
    const JsonNode* afterHooks = after.member("hooks");
    for (const OwnHook& hook : hooks) {
        const JsonNode* groups = afterHooks ? afterHooks->member(hook.event) : nullptr;
        if (!groups || groups->elements.empty() || !sameJson(groups->elements.back(), hookGroup(hook))) {
            result.error = kNotReadBack;
            return result;
        }
    }
    result.text = *installed;
    result.changed = result.text != text;
    return result;
}

QByteArray newHookSettings(const QList<OwnHook>& hooks) {
    JsonNode events;
    events.kind = JsonNode::Kind::object;
    for (const OwnHook& hook : hooks)
        events.members.push_back({hook.event, 0, groupList(hook)});
    JsonNode root;
    root.kind = JsonNode::Kind::object;
    root.members.push_back({"hooks", 0, events});
    return writeJson(root, {}, JsonLayout{}) + '\n';
}

} // namespace quorvel
