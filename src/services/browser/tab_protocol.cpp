#include "services/browser/tab_protocol.h"

#include "services/browser/link_log.h"
#include "services/browser/wire_json.h"

#include <cmath>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// The field's value; none when it is absent or null.
const Json* given(const Json& object, const char* key)
{
    const auto value = object.find(key);
    return value == object.end() || value->is_null() ? nullptr : &*value;
}

// The text of a string field: empty when absent or null, nothing when it holds
// something else.
std::optional<QString> textField(const Json& object, const char* key)
{
    const Json* value = given(object, key);
    if (!value)
        return QString();
    if (!value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// An id: a number with its fraction dropped, 0 when absent; nothing for
// anything else, or for a number no integer can hold.
std::optional<qint64> idField(const Json& object, const char* key = "id")
{
    const Json* value = given(object, key);
    if (!value)
        return 0;
    if (!value->is_number())
        return std::nullopt;
    const double number = std::trunc(value->get<double>());
    constexpr double limit = 9'007'199'254'740'992.0;  // 2^53: every integer below is exact
    if (!std::isfinite(number) || std::abs(number) > limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// A page framing hundreds of sites says nothing more with the rest of them.
constexpr std::size_t maxFramesPerTab = 64;

// The addresses of a tab's frames: empty when absent, nothing when the field
// is not a list of texts.
std::optional<QStringList> framesField(const Json& object)
{
    const Json* value = given(object, "frames");
    if (!value)
        return QStringList();
    if (!value->is_array())
        return std::nullopt;
    QStringList frames;
    for (const Json& entry : *value) {
        if (!entry.is_string())
            return std::nullopt;
        const QString url = QString::fromStdString(entry.get<std::string>());
        if (!frames.contains(url) && std::size_t(frames.size()) < maxFramesPerTab)
            frames.append(url);
    }
    return frames;
}

std::optional<BrowserTab> readTab(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<qint64> id = idField(value);
    const std::optional<qint64> windowId = idField(value, "windowId");
    const std::optional<QString> url = textField(value, "url");
    const std::optional<QString> title = textField(value, "title");
    const std::optional<QStringList> frames = framesField(value);
    if (!id || !windowId || !url || !title || !frames)
        return std::nullopt;
    const Json* active = given(value, "active");
    return BrowserTab{*id, *url, *title, active && active->is_boolean() && active->get<bool>(), *windowId, *frames};
}

}  // namespace

bool TabProtocol::read(const QString& text)
{
    if (text.size() > maxMessageChars) {
        linkLog(QStringLiteral("bad message: longer than %1 characters").arg(maxMessageChars));
        return false;
    }
    QString error;
    const std::optional<Json> message = readWireJson(text, &error);
    if (!message) {
        linkLog(QStringLiteral("bad message: ") + error);
        return false;
    }
    if (!message->is_object()) {
        linkLog(QStringLiteral("bad message: not a JSON object"));
        return false;
    }
    const auto type = message->find("type");
    if (type == message->end())
        return false;
    if (*type == "hello")
        return _onHello(*message);
    if (*type == "tabs")
        return _onTabs(*message);
    return false;
}

bool TabProtocol::_onHello(const Json& message)
{
    const Json* name = given(message, "browser");
    if (name && !name->is_string()) {
        linkLog(QStringLiteral("bad message: \"browser\" is not text"));
        return false;
    }
    const QString browser = name ? QString::fromStdString(name->get<std::string>()) : QStringLiteral("Browser");
    linkLog(browser + QStringLiteral(" connected"));
    if (browser == _browser)
        return false;
    _browser = browser;
    return true;
}

bool TabProtocol::_onTabs(const Json& message)
{
    QList<BrowserTab> tabs;
    if (const Json* list = given(message, "tabs")) {
        if (!list->is_array()) {
            linkLog(QStringLiteral("bad message: \"tabs\" is not a list"));
            return false;
        }
        tabs.reserve(qsizetype(list->size()));
        for (const Json& entry : *list) {
            std::optional<BrowserTab> tab = readTab(entry);
            if (!tab) {
                linkLog(QStringLiteral("bad message: tab %1 is not a tab object").arg(tabs.size()));
                return false;
            }
            tabs.append(std::move(*tab));
        }
    }
    if (tabs == _tabs)
        return false;
    _tabs = std::move(tabs);
    return true;
}

QString TabProtocol::closeMessage(qint64 tabId)
{
    Json message;
    message["type"] = "close";
    message["tabId"] = tabId;
    return wireJsonText(message);
}

QString TabProtocol::noticeMessage(qint64 tabId, const QString& text)
{
    Json message;
    message["type"] = "notice";
    message["tabId"] = tabId;
    message["text"] = text.toStdString();
    message["seconds"] = noticeSeconds;
    return wireJsonText(message);
}
