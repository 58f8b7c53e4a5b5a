#pragma once

#include "core/settingsmap.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The provider's configuration document "config2.json": UTF-8 JSON with an
// object at its root, a byte-order mark allowed before it and raw CR LF
// allowed inside its strings. A key that is missing or of another JSON type
// reads as the empty string, array or object. Base64 fields skip every
// character outside the standard alphabet ("=", blanks, raw line breaks).

// The largest document read; a larger one is unreadable, with Qt's error
// text for a document too large and offset 0. The built-in copy is about
// 22 KB.
constexpr int maxRemoteConfigBytes = 8 * 1024 * 1024;

// The most links one document shows. Every link becomes rows of widgets in
// the side panel, and a link costs only a few bytes of the document; links
// beyond the bound are dropped with the debug line "links dropped beyond"
// and the bound.
constexpr int maxRemoteConfigLinks = 1000;

// One shown group of web links, an element of "groups" with items.
struct LinkGroup
{
    // The connection kind whose side-panel list shows it: the index of
    // "connType" in connTypeKeys, exact and case-sensitive; 0 when not found.
    int kind = 0;
    // "name": the group title.
    QString name;
    // "items": the link titles in display order; never empty.
    QStringList titles;
    // "urls": one address per title, "urls"[i] for titles[i]; empty where
    // "urls" is shorter or its element is not a string.
    QStringList urls;
};

// One document as a reading left it. The reading is not transactional: each
// stage carries everything taken by the stages before it, in this order:
// the RemoteApp template, the desktop template, then "ver", "anon",
// "verMsg", "urlSite", "urlPersona" and the groups.
struct RemoteConfig
{
    enum Stage {
        // Empty data, too large, not JSON, or a root that is not an object
        // with keys ("FAILED load JSON"). Nothing was taken.
        Unread,
        // "defApp" gave no entry ("FAILED load defApp"). Only defApp may be set.
        DefAppFailed,
        // "defRdp" gave no entry ("FAILED load defRdp"). defApp holds the new
        // RemoteApp template; defRdp may be set.
        DefRdpFailed,
        // Both templates, the texts, the addresses and the groups were taken.
        Complete
    };
    Stage stage = Unread;

    // The templates, read with parseRdpSettings from the base64-decoded
    // "defApp" and "defRdp". Unset when the reading did not get that far, or
    // when the decoded text had two bytes or fewer: then the caller's template
    // stays as it was. Set, it replaces the caller's template, also when it is
    // empty (a longer text without a complete line, a failure).
    std::optional<SettingsMap> defApp;
    std::optional<SettingsMap> defRdp;

    // From Complete on. "ver": the newest program version.
    QString ver;
    // "anon": the announcement, HTML; empty when there is none.
    QString anon;
    // "verMsg": the update message, HTML; empty when the caller shows its own.
    QString verMsg;
    // "urlSite": the provider's web site, for the side panel's site link.
    QString urlSite;
    // "urlPersona": the personal-account page.
    QString urlPersona;
    // The elements of "groups" that have items, in document order, each with
    // its kind (at most maxRemoteConfigLinks links in all).
    QVector<LinkGroup> groups;
    // The number of elements of "groups", shown or not, objects or not.
    int groupElements = 0;

    // The reading's result: Complete with at least one element in "groups".
    bool isRead() const { return stage == Complete && groupElements > 0; }

    // Copies what the reading took of the templates into the caller's: each
    // one that is set replaces the caller's, the others are left alone.
    void applyTemplates(SettingsMap &app, SettingsMap &rdp) const;
};

// Reads one document. Writes every debug line of the reading itself, in this
// order: "MainForm::parseUrls" (so the caller writes none of its own); for
// data that is not empty but unreadable "FAILED load JSON" with the parser's
// error text (quoted) and offset; for each template it gets to, the settings
// reader's lines ("UTF-8" or "UTF-16", "RDP file were parsed" and the count,
// none for a text of two bytes or fewer) and, when it gave no entry, "FAILED
// load defApp" or "FAILED load defRdp"; "DEFAULT connType used" for each
// shown group whose "connType" is not in connTypeKeys; "links dropped beyond"
// once when the bound cut links. Nothing read from the document is logged.
//
// A caller reproduces the reading's effects by applyTemplates, then, only
// when the stage is Complete: ver, anon, verMsg, the site address, the
// personal-account address, clearing the side panel's rows, one addGroup per
// element of groups, and the rebuild of the rows. Its result is isRead().
// Empty data is Unread without "FAILED load JSON".
RemoteConfig readRemoteConfig(const QByteArray &data);

// The change digests of a document: three raw 16-byte MD5 digests, index =
// connection kind. Kind k's digest covers, in document order and without
// separators, each of its groups' "name" and then each link's "urls"[i] and
// "items"[i] as UTF-8 (groups without items count with their name; a
// "connType" not in connTypeKeys counts as kind 0, with the line "DEFAULT
// connType used"). A kind without groups gets the digest of empty input.
// Empty or unreadable data gives three empty arrays (with "FAILED load JSON"
// when the data was not empty). The first debug line is
// "MainForm::genConfigHash".
QVector<QByteArray> remoteConfigDigests(const QByteArray &data);
