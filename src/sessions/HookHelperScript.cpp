#include "sessions/HookHelperScript.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

// Placeholders are replaced by Python string literals when the text is written.
constexpr char kScriptTemplate[] = R"PY(#!/usr/bin/env python3
# Written by Quorvel at every launch and hook installation; changes here are overwritten.
# Turns one coding-agent hook call into one JSON line of the events file that Quorvel watches.
import fcntl
import json
import os
import subprocess
import sys
import time

EVENTS_PATH = @EVENTS_PATH@
CODEX_NOTIFY_BACKUP_PATH = @BACKUP_PATH@
CODEX_NOTIFY_ARGUMENT = @NOTIFY_FLAG@
CODEX_PROVIDER = @CODEX_WORD@


def as_text(value):
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return str(value)
    return json.dumps(value)


def nested_lookup(payload, paths):
    for path in paths:
        current = payload
        found = True
        for part in path.split("."):
            if isinstance(current, dict) and part in current:
                current = current[part]
            else:
                found = False
                break
        if found and current is not None and current != "":
            return current
    return ""


def normalize_event_name(value):
    text = as_text(value).strip()
    if not text:
        return ""
    result = []
    last_underscore = False
    for index, char in enumerate(text):
        if char.isalnum():
            if index > 0 and char.isupper() and not last_underscore:
                before = text[index - 1]
                if before.islower() or before.isdigit():
                    result.append("_")
            result.append(char.lower())
            last_underscore = False
        elif not last_underscore:
            result.append("_")
            last_underscore = True
    name = "".join(result).strip("_")
    if name == "sessionstart":
        return "session_start"
    if name == "userpromptsubmit":
        return "user_prompt_submit"
    return name


def open_events_file():
    # Quorvel compacts the events file by putting a new file at its path while it holds an
    # exclusive lock on the old one. A line is written only under a shared lock on the file that
    # is at the path at that moment, so none lands in a file already compacted.
    for _ in range(50):
        fd = os.open(EVENTS_PATH, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
        try:
            fcntl.flock(fd, fcntl.LOCK_SH)
            held = os.fstat(fd)
            current = os.stat(EVENTS_PATH)
            if (held.st_dev, held.st_ino) == (current.st_dev, current.st_ino):
                return fd
        except OSError:
            pass
        os.close(fd)
    return os.open(EVENTS_PATH, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)


def emit(event, provider, session_id, cwd, transcript_path=""):
    record = {
        "event": normalize_event_name(event),
        "provider": as_text(provider),
        "session_id": as_text(session_id),
        "cwd": as_text(cwd),
        "timestamp": int(time.time()),
    }
    # The agent's own transcript file: Quorvel reads it as it is, whatever the folder is named.
    transcript_path = as_text(transcript_path)
    if transcript_path:
        record["transcript_path"] = transcript_path
    data = (json.dumps(record) + "\n").encode("utf-8")
    # One write on an append-only descriptor, so lines of agents writing at once never mix.
    fd = open_events_file()
    try:
        written = 0
        while written < len(data):
            written += os.write(fd, data[written:])
    finally:
        os.close(fd)


def load_stdin_payload():
    try:
        text = sys.stdin.read().strip()
    except Exception:
        return {}
    if not text:
        return {}
    try:
        return json.loads(text)
    except ValueError:
        return {}


def load_argv_json(args):
    for arg in reversed(args):
        text = arg.strip()
        if not text.startswith("{"):
            continue
        try:
            return json.loads(text), text
        except ValueError:
            continue
    return {}, ""


def load_codex_notify_backup():
    try:
        with open(CODEX_NOTIFY_BACKUP_PATH, "r", encoding="utf-8") as backup:
            command = json.load(backup)
    except Exception:
        return []
    if not isinstance(command, list) or not all(isinstance(item, str) for item in command):
        return []
    # A command of this helper itself would hand every notification back here without end.
    if CODEX_NOTIFY_ARGUMENT in command:
        return []
    return command


def forward_codex_notify(payload_text):
    if not payload_text:
        return
    command = load_codex_notify_backup()
    if not command:
        return
    try:
        subprocess.call(command + [payload_text])
    except Exception:
        pass


def normalize_codex_session_id(payload):
    text = as_text(nested_lookup(payload, ["thread-id", "thread_id", "threadId"])).strip()
    return text.replace("_", "-") if text else text


def handle_codex_notify(args):
    payload, payload_text = load_argv_json(args)
    forward_codex_notify(payload_text)
    if normalize_event_name(nested_lookup(payload, ["type"])) != "agent_turn_complete":
        return
    session_id = normalize_codex_session_id(payload)
    cwd = nested_lookup(payload, ["cwd"])
    if cwd == "":
        cwd = os.getcwd()
    emit("notification", CODEX_PROVIDER, session_id, cwd)


def handle_claude_event(args):
    provider = args[0]
    fallback_event = args[1] if len(args) > 1 else ""
    arg_session_id = args[2] if len(args) > 2 else ""
    arg_cwd = args[3] if len(args) > 3 else ""
    payload = load_stdin_payload()
    event = nested_lookup(payload, ["hook_event_name", "hookEventName"])
    if event == "":
        event = fallback_event
    session_id = arg_session_id or os.environ.get("CLAUDE_SESSION_ID", "")
    if not session_id:
        session_id = nested_lookup(
            payload, ["session_id", "sessionId", "payload.session_id", "payload.sessionId", "payload.id", "id"]
        )
    cwd = arg_cwd
    if not cwd:
        cwd = nested_lookup(
            payload,
            [
                "cwd",
                "payload.cwd",
                "working_directory",
                "workingDirectory",
                "workspace.current_dir",
                "payload.workspace.current_dir",
            ],
        )
    if cwd == "":
        cwd = os.getcwd()
    transcript_path = nested_lookup(payload, ["transcript_path", "transcriptPath", "payload.transcript_path"])
    emit(event, provider, session_id, cwd, transcript_path)


def main():
    args = sys.argv[1:]
    if not args:
        return 1
    if args[0] == CODEX_NOTIFY_ARGUMENT or (
        args[0] == CODEX_PROVIDER and len(args) > 1 and args[1] == CODEX_NOTIFY_ARGUMENT
    ):
        handle_codex_notify(args)
    else:
        handle_claude_event(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
)PY";

} // namespace

QString pythonStringLiteral(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u == u'"')
            out += QLatin1String("\\\"");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || u == 0x85)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString hookHelperScriptText(const QString& eventsPath, const QString& codexNotifyBackupPath) {
    const QString source = QString::fromUtf8(kScriptTemplate);
    // One pass, so that a path which happens to contain a placeholder's text stays as it is.
    static const QRegularExpression placeholder(
        QStringLiteral("@(EVENTS_PATH|BACKUP_PATH|NOTIFY_FLAG|CODEX_WORD)@"));
    QString text;
    text.reserve(source.size() + eventsPath.size() + codexNotifyBackupPath.size());
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += QStringView(source).mid(copied, match.capturedStart() - copied);
        const QString name = match.captured(1);
        if (name == QLatin1String("EVENTS_PATH"))
            text += pythonStringLiteral(eventsPath);
        else if (name == QLatin1String("BACKUP_PATH"))
            text += pythonStringLiteral(codexNotifyBackupPath);
        else if (name == QLatin1String("NOTIFY_FLAG"))
            text += pythonStringLiteral(QString::fromLatin1(kCodexNotifyFlag));
        else
            text += pythonStringLiteral(QStringLiteral("codex"));
        copied = match.capturedEnd();
    }
    text += QStringView(source).mid(copied);
    return text;
}

} // namespace quorvel
