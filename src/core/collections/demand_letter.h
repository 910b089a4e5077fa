#pragma once

#include "core/collections/rich_body.h"
#include "tables/collection_accounts_table.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

// One label-and-value row of the letter's account block.
struct DemandLetterRow {
    QString label;
    QString value;

    bool operator==(const DemandLetterRow&) const = default;
};

// What a demand letter says, in reading order, before it is laid out on paper: the renderer only
// places these texts. Built from the account as loaded and a letter template's body.
struct DemandLetter {
    QString brand;
    QString brandLine;
    QString dateText;
    std::optional<QString> addresseeName;  // with the address, only when the account has one
    std::optional<QString> address;
    QString title;
    std::vector<DemandLetterRow> rows;
    QString salutation;
    std::vector<RichParagraph> body;
    QString closing;
    QString signature;
    QString note;
    QString tagline;

    // The letter for the account dated today; placeholders are filled for the account, a card
    // number shows only its last four characters.
    static DemandLetter build(const CollectionAccount& account, const QString& body, const QDate& today);

    // "DemandLetter-<account no>.pdf", or the customer name when the account has no number, made
    // safe as a file name.
    static QString fileName(const CollectionAccount& account);
    // Path separators, characters that Windows refuses in a file name and control characters each
    // become "_", so a suggested name never points into another folder.
    static QString safeFileName(const QString& name);
};

}  // namespace virav
