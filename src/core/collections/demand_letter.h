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
    // number shows only its last four characters. The account's texts print as plainText leaves
    // them, whatever the stored account holds.
    static DemandLetter build(const CollectionAccount& account, const QString& body, const QDate& today);

    // Every text of the letter in reading order, one paragraph a line (a label and its value on
    // one line): what assistive technology reads for the printed page.
    QString plainText() const;

    // "DemandLetter-<account no>.pdf", or the customer name when the account has no number, made
    // safe as a file name. A card number shows only its last four, as in the letter.
    static QString fileName(const CollectionAccount& account);
    // stem + extension as a name that every file system takes: path separators, characters that
    // Windows refuses, control and bidirectional characters and unpaired surrogates each become
    // "_", so the name never points into another folder nor shows another extension; and the stem
    // is cut, between two characters, so that the whole name takes at most 255 bytes of UTF-8.
    static QString safeFileName(const QString& stem, const QString& extension);
};

}  // namespace virav
