#include "SessionRecord.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Whether a member name is an array index to a script object (a canonical
// decimal below 2^32 - 1): such members come first, in ascending order.
bool arrayIndex(const QString &key, quint32 *index)
{
    const qsizetype length = key.size();
    if (length == 0 || length > 10)
        return false;
    if (key.at(0) == QLatin1Char('0') && length > 1)
        return false;
    quint64 value = 0;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + quint64(c.unicode() - '0');
    }
    if (value >= 0xffffffffull)
        return false;
    *index = quint32(value);
    return true;
}

// A script's Number to string: the shortest digits that read back as the
// same double, in fixed notation from 1e-6 up to 1e21 and in exponent
// notation outside.
void appendNumber(QString &out, double value)
{
    if (!std::isfinite(value)) {
        out += QLatin1String("null");
        return;
    }
    if (value == 0) {
        out += QLatin1Char('0'); // -0 as well
        return;
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    const char *p = buffer;
    if (*p == '-') {
        out += QLatin1Char('-');
        ++p;
    }
    // "d[.ddd]e[+-]xx"
    QByteArray digits;
    while (p < written.ptr && *p != 'e') {
        if (*p != '.')
            digits += *p;
        ++p;
    }
    // "e", a sign, then the digits
    const char *e = p + 1;
    const bool negative = *e == '-';
    if (*e == '-' || *e == '+')
        ++e;
    int exponent = 0;
    std::from_chars(e, written.ptr, exponent);
    if (negative)
        exponent = -exponent;
    const int k = int(digits.size());
    const int n = exponent + 1;
    if (k <= n && n <= 21) {
        out += QLatin1String(digits);
        out += QString(n - k, QLatin1Char('0'));
    } else if (0 < n && n <= 21) {
        out += QLatin1String(digits.left(n));
        out += QLatin1Char('.');
        out += QLatin1String(digits.mid(n));
    } else if (-6 < n && n <= 0) {
        out += QLatin1String("0.");
        out += QString(-n, QLatin1Char('0'));
        out += QLatin1String(digits);
    } else {
        out += QLatin1Char(digits.at(0));
        if (k > 1) {
            out += QLatin1Char('.');
            out += QLatin1String(digits.mid(1));
        }
        out += QLatin1Char('e');
        out += QLatin1Char(n - 1 >= 0 ? '+' : '-');
        out += QString::number(std::abs(n - 1));
    }
}

const char hexDigits[] = "0123456789abcdef";

void appendEscaped(QString &out, QChar c)
{
    const ushort u = c.unicode();
    out += QLatin1String("\\u");
    out += QLatin1Char(hexDigits[(u >> 12) & 0xf]);
    out += QLatin1Char(hexDigits[(u >> 8) & 0xf]);
    out += QLatin1Char(hexDigits[(u >> 4) & 0xf]);
    out += QLatin1Char(hexDigits[u & 0xf]);
}

void appendString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); continue;
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\b': out += QLatin1String("\\b"); continue;
        case '\f': out += QLatin1String("\\f"); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        // A lone surrogate stays as it is, as in the script: the UTF-8
        // conversion of the whole record replaces it.
        if (c.unicode() < 0x20)
            appendEscaped(out, c);
        else
            out += c;
    }
    out += QLatin1Char('"');
}

// Whether a script sees the value as a Number.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

class Writer
{
public:
    explicit Writer(QJSEngine *engine) : m_engine(engine) {}

    QString out;

    // Writes the value; false, writing nothing, for a value a script
    // object leaves out.
    bool value(const QVariant &v)
    {
        if (isNumber(v)) {
            appendNumber(out, v.toDouble());
            return true;
        }
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return false;
        case QMetaType::Nullptr:
            out += QLatin1String("null");
            return true;
        case QMetaType::Bool:
            out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
            return true;
        case QMetaType::QString:
            appendString(out, v.toString());
            return true;
        case QMetaType::QStringList:
            strings(*static_cast<const QStringList *>(v.constData()));
            return true;
        case QMetaType::QVariantList:
            list(*static_cast<const QVariantList *>(v.constData()));
            return true;
        case QMetaType::QVariantMap:
            map(*static_cast<const QVariantMap *>(v.constData()));
            return true;
        default:
            return byEngine(v);
        }
    }

    // An array whose elements are written by `write(element)`.
    template<typename List, typename Write>
    void array(const List &values, Write write)
    {
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            write(values.at(i));
        }
        out += QLatin1Char(']');
    }

    // A value a script object leaves out is null in an array.
    void list(const QVariantList &values)
    {
        array(values, [this](const QVariant &v) {
            if (!value(v))
                out += QLatin1String("null");
        });
    }

    void strings(const QStringList &values)
    {
        array(values, [this](const QString &v) { appendString(out, v); });
    }

    // An object whose members are written by `write(index)`, named by
    // `names`, in a script object's order.
    template<typename Write>
    void object(const QStringList &names, Write write)
    {
        QList<std::pair<quint32, qsizetype>> indexed;
        for (qsizetype i = 0; i < names.size(); ++i) {
            quint32 index = 0;
            if (arrayIndex(names.at(i), &index))
                indexed.append({index, i});
        }
        std::sort(indexed.begin(), indexed.end());
        out += QLatin1Char('{');
        bool first = true;
        auto member = [&](qsizetype i) {
            const qsizetype mark = out.size();
            if (!first)
                out += QLatin1Char(',');
            appendString(out, names.at(i));
            out += QLatin1Char(':');
            if (write(i))
                first = false;
            else
                out.truncate(mark);
        };
        for (const auto &entry : std::as_const(indexed))
            member(entry.second);
        for (qsizetype i = 0; i < names.size(); ++i) {
            quint32 index = 0;
            if (!arrayIndex(names.at(i), &index))
                member(i);
        }
        out += QLatin1Char('}');
    }

    // The map as an object whose members are written by
    // `write(name, value)`.
    template<typename Write>
    void mapMembers(const QVariantMap &values, Write write)
    {
        const QStringList names = values.keys();
        QList<const QVariant *> members;
        members.reserve(values.size());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            members.append(&it.value());
        object(names, [&](qsizetype i) { return write(names.at(i), *members.at(i)); });
    }

    void map(const QVariantMap &values)
    {
        mapMembers(values, [&](const QString &, const QVariant &v) { return value(v); });
    }

private:
    bool byEngine(const QVariant &v)
    {
        if (!m_engine) {
            out += QLatin1String("null");
            return true;
        }
        if (m_stringify.isUndefined())
            m_stringify = m_engine->globalObject().property(QStringLiteral("JSON")).property(QStringLiteral("stringify"));
        const QJSValue text = m_stringify.call({m_engine->toScriptValue(v)});
        if (text.isUndefined())
            return false;
        out += text.toString();
        return true;
    }

    QJSEngine *m_engine;
    QJSValue m_stringify;
};

// Whether a script treats the value as false.
bool falsy(const QVariant &v)
{
    if (isNumber(v)) {
        const double d = v.toDouble();
        return d == 0 || std::isnan(d);
    }
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::QString:
        return v.toString().isEmpty();
    default:
        return false;
    }
}

// A rectangle or size of the image data as a plain object of the named
// members, read as a script reads them: from a rectangle or size, or from a
// map (a member it lacks is left out); any other value has none of them.
void writeGeometry(Writer &writer, const QVariant &v, const QStringList &names)
{
    QList<QVariant> members(names.size());
    if (v.typeId() == QMetaType::QRectF || v.typeId() == QMetaType::QRect) {
        const QRectF rect = v.toRectF();
        members = {rect.x(), rect.y(), rect.width(), rect.height()};
    } else if (v.typeId() == QMetaType::QSizeF || v.typeId() == QMetaType::QSize) {
        const QSizeF size = v.toSizeF();
        members = {size.width(), size.height()};
    } else if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = v.toMap();
        for (qsizetype i = 0; i < names.size(); ++i)
            members[i] = map.value(names.at(i));
    }
    writer.object(names, [&](qsizetype i) { return writer.value(members.at(i)); });
}

// The image data map as the file holds it: "cropRoi" as "x", "y", "width",
// "height" and "cropRatio" as "width", "height", each where the map has a
// true value for it.
void writeImageData(Writer &writer, const QVariantMap &data)
{
    static const QString cropRoi = QStringLiteral("cropRoi");
    static const QString cropRatio = QStringLiteral("cropRatio");
    static const QStringList rectMembers{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                                         QStringLiteral("height")};
    static const QStringList sizeMembers{QStringLiteral("width"), QStringLiteral("height")};
    writer.mapMembers(data, [&](const QString &name, const QVariant &v) {
        if ((name == cropRoi || name == cropRatio) && !falsy(v)) {
            writeGeometry(writer, v, name == cropRoi ? rectMembers : sizeMembers);
            return true;
        }
        return writer.value(v);
    });
}

} // namespace

QString scriptJson(const QVariant &value, QJSEngine *engine)
{
    Writer writer(engine);
    writer.value(value);
    return writer.out;
}

QByteArray sessionRecordJson(const SessionSnapshot &session, QJSEngine *engine)
{
    Writer writer(engine);
    QString &out = writer.out;
    const QStringList &images = session.loadedImages;
    out.reserve(4096 * (images.size() + 1));

    out += QLatin1String("{\"currentIndex\":");
    appendNumber(out, double(session.currentIndex));
    out += QLatin1String(",\"loadedImages\":");
    writer.strings(images);
    out += QLatin1String(",\"selectedImages\":");
    writer.array(session.selectedImages, [&](auto index) { appendNumber(out, double(index)); });
    out += QLatin1String(",\"isExporting\":");
    out += session.isExporting ? QLatin1String("true") : QLatin1String("false");

    // Keyed by path; a path twice keeps its first place and its last value.
    QStringList paths;
    QList<qsizetype> last;
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const auto seen = place.constFind(images.at(i));
        if (seen != place.cend()) {
            last[seen.value()] = i;
        } else {
            place.insert(images.at(i), paths.size());
            paths.append(images.at(i));
            last.append(i);
        }
    }
    out += QLatin1String(",\"controls\":");
    writer.object(paths, [&](qsizetype i) {
        writer.map(session.controls.value(last.at(i)));
        return true;
    });
    out += QLatin1String(",\"filterOrders\":");
    writer.object(paths, [&](qsizetype i) {
        writer.strings(session.filterOrders.value(last.at(i)));
        return true;
    });
    out += QLatin1String(",\"imageData\":");
    writer.object(paths, [&](qsizetype i) {
        writeImageData(writer, session.imageData.value(last.at(i)));
        return true;
    });
    if (session.isExporting && !session.exportState.isEmpty()) {
        out += QLatin1String(",\"exportState\":");
        out += session.exportState;
    }
    out += QLatin1Char('}');
    return out.toUtf8();
}
