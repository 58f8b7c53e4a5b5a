/*
 * Turns the provider's JSON configuration into a RemoteConfig and into change digests for each
 * connection kind. Both entry points go first through parseRoot, which refuses oversized data and
 * any root that is not an object with keys. readRemoteConfig then reads the two settings templates
 * in order, advancing the stage before each so that an early return reports where it stopped. Only
 * after both templates succeed does it read the texts and the link groups, with readGroups capping
 * links across all groups. remoteConfigDigests feeds each group's name and links into one of three
 * MD5 hashes, chosen by kindOf.
 */
#include "core/remoteconfig.h"

#include "core/base64.h"
#include "core/globals.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <array>

namespace {

// The root object of data; false, with the failure line, when there is no
// object with keys to read.
bool parseRoot(const QByteArray &data, QJsonObject &root)
{
    // The error starts as NoError, so a size refusal sets its own code, and a valid document whose
    // root is an array or {} still prints a defined error text.
    QJsonParseError error{0, QJsonParseError::NoError};
    if (data.size() > maxRemoteConfigBytes)
        error.error = QJsonParseError::DocumentTooLarge;
    else
        root = QJsonDocument::fromJson(data, &error).object();
    // isEmpty covers parse failures, a root that is an array or a scalar, and an empty object; all
    // of these count as unreadable.
    if (root.isEmpty()) {
        qDebug() << "FAILED load JSON" << error.errorString() << error.offset;
        return false;
    }
    return true;
}

QByteArray base64Field(const QJsonObject &root, const QString &key)
{
    return decodeBase64Skipping(root.value(key).toString());
}

QString htmlField(const QJsonObject &root, const QString &key)
{
    const QByteArray bytes = base64Field(root, key);
    // The text stops at the first zero byte, since qstrnlen counts up to a NUL within
    // bytes.size(). For example, decoded bytes a, b, NUL, c give "ab".
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), bytes.size())));
}

// Reads one template. The settings reader leaves its map alone for a text of
// two bytes or fewer and replaces it otherwise; target follows suit.
bool readTemplate(const QJsonObject &root, const QString &key, std::optional<SettingsMap> &target)
{
    const QByteArray text = base64Field(root, key);
    SettingsMap map;
    // parseRdpSettings runs on every text, so its debug lines always appear. target changes only
    // for texts longer than two bytes, the same case in which the reader replaces its map.
    const bool read = parseRdpSettings(text, map);
    if (text.size() > 2)
        target = map;
    return read;
}

// The kind of a group's "connType"; kind 0, with its debug line, when it names
// none of the three.
int kindOf(const QJsonObject &group)
{
    // indexOf gives -1 when the name is not found. The upper bound 3 keeps the kind a valid index
    // into the three digests.
    const int kind = connTypeKeys.indexOf(group.value(QLatin1String("connType")).toString());
    if (kind >= 0 && kind < 3)
        return kind;
    qDebug() << "DEFAULT connType used";
    return 0;
}

// One shown group with the first count of its links.
LinkGroup readGroup(const QJsonObject &object, const QJsonArray &items, int count)
{
    const QJsonArray urls = object.value(QLatin1String("urls")).toArray();
    LinkGroup group;
    // The titles drive the loop. A missing or non-string urls[i] reads as an empty string, so
    // titles and urls stay the same length.
    for (int i = 0; i < count; ++i) {
        group.urls << urls.at(i).toString();
        group.titles << items.at(i).toString();
    }
    group.kind = kindOf(object);
    group.name = object.value(QLatin1String("name")).toString();
    return group;
}

// The shown groups of "groups", at most maxRemoteConfigLinks links in all.
QVector<LinkGroup> readGroups(const QJsonArray &elements)
{
    QVector<LinkGroup> groups;
    int room = maxRemoteConfigLinks;
    bool dropped = false;
    for (const QJsonValue &element : elements) {
        const QJsonObject object = element.toObject();
        const QJsonArray items = object.value(QLatin1String("items")).toArray();
        // room is what remains of the total cap. For example, with 990 links taken, a group of 25
        // items gets count 10, and every later group gets 0 and is skipped.
        const int count = qMin(items.size(), room);
        dropped = dropped || count < items.size();
        // Groups without items, and groups reached after the cap, add no LinkGroup, but they still
        // count in groupElements.
        if (count > 0)
            groups << readGroup(object, items, count);
        room -= count;
    }
    if (dropped)
        qDebug() << "links dropped beyond" << maxRemoteConfigLinks;
    return groups;
}

void readTexts(const QJsonObject &root, RemoteConfig &config)
{
    config.ver = root.value(QLatin1String("ver")).toString();
    config.anon = htmlField(root, QStringLiteral("anon"));
    config.verMsg = htmlField(root, QStringLiteral("verMsg"));
    config.urlSite = root.value(QLatin1String("urlSite")).toString();
    config.urlPersona = root.value(QLatin1String("urlPersona")).toString();
}

void addGroupToDigest(const QJsonObject &group, QCryptographicHash &hash)
{
    hash.addData(group.value(QLatin1String("name")).toString().toUtf8());
    const QJsonArray items = group.value(QLatin1String("items")).toArray();
    const QJsonArray urls = group.value(QLatin1String("urls")).toArray();
    for (int i = 0; i < items.size(); ++i) {
        hash.addData(urls.at(i).toString().toUtf8());
        hash.addData(items.at(i).toString().toUtf8());
    }
}

} // namespace

void RemoteConfig::applyTemplates(SettingsMap &app, SettingsMap &rdp) const
{
    if (defApp)
        app = *defApp;
    if (defRdp)
        rdp = *defRdp;
}

RemoteConfig readRemoteConfig(const QByteArray &data)
{
    qDebug() << "MainForm::parseUrls";
    RemoteConfig config;
    QJsonObject root;
    if (data.isEmpty() || !parseRoot(data, root))
        return config;

    // The stage is set before each template is read, so a return leaves it naming the template
    // that failed, while whatever was already read stays in config.
    config.stage = RemoteConfig::DefAppFailed;
    if (!readTemplate(root, QStringLiteral("defApp"), config.defApp)) {
        qDebug() << "FAILED load defApp";
        return config;
    }
    config.stage = RemoteConfig::DefRdpFailed;
    if (!readTemplate(root, QStringLiteral("defRdp"), config.defRdp)) {
        qDebug() << "FAILED load defRdp";
        return config;
    }

    readTexts(root, config);
    const QJsonArray elements = root.value(QLatin1String("groups")).toArray();
    config.groups = readGroups(elements);
    // groupElements counts every element, so isRead can be true even when no group had items.
    config.groupElements = elements.size();
    config.stage = RemoteConfig::Complete;
    return config;
}

QVector<QByteArray> remoteConfigDigests(const QByteArray &data)
{
    qDebug() << "MainForm::genConfigHash";
    QVector<QByteArray> digests(3);
    QJsonObject root;
    if (data.isEmpty() || !parseRoot(data, root))
        return digests;

    // There is one hash per kind; kindOf returns only 0, 1 or 2, so hashes[kindOf(group)] stays in
    // range.
    std::array<QCryptographicHash, 3> hashes{QCryptographicHash(QCryptographicHash::Md5),
                                             QCryptographicHash(QCryptographicHash::Md5),
                                             QCryptographicHash(QCryptographicHash::Md5)};
    const QJsonArray elements = root.value(QLatin1String("groups")).toArray();
    for (const QJsonValue &element : elements) {
        const QJsonObject group = element.toObject();
        // Unlike readGroups, this loop covers every group, including groups without items and
        // links past the display cap.
        addGroupToDigest(group, hashes[kindOf(group)]);
    }
    for (int k = 0; k < 3; ++k)
        digests[k] = hashes[k].result();
    return digests;
}
