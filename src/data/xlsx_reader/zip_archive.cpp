#include "data/xlsx_reader/zip_archive.h"

#include "data/xlsx_reader/grid_read_error.h"

#include <QFile>
#include <QFileInfo>

namespace virav {
namespace {

QByteArray nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    // libzip takes UTF-8 paths on Windows and widens them itself.
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// The text of a libzip error code; zip_error_t owns the string that zip_error_strerror makes.
class ZipErrorText {
public:
    explicit ZipErrorText(int code) { zip_error_init_with_code(&error_, code); }
    ~ZipErrorText() { zip_error_fini(&error_); }
    ZipErrorText(const ZipErrorText&) = delete;
    ZipErrorText& operator=(const ZipErrorText&) = delete;

    QString text() { return QString::fromUtf8(zip_error_strerror(&error_)); }

private:
    zip_error_t error_;
};

}  // namespace

ZipArchive ZipArchive::open(const QString& path)
{
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(nativePath(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        const QString file = QFileInfo(path).fileName();
        if (code == ZIP_ER_NOZIP)
            throw GridReadError(QStringLiteral("%1 is not an .xlsx workbook (not a ZIP archive).").arg(file));
        throw GridReadError(QStringLiteral("Cannot open %1: %2").arg(file, ZipErrorText(code).text()));
    }
    return ZipArchive(archive);
}

ZipArchive::ZipArchive(zip_t* archive) : archive_(archive)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    names_.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Entry names not flagged as UTF-8 are taken as code page 437, the ZIP default.
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names_.append(name ? QString::fromUtf8(name) : QString());
    }
}

std::optional<zip_uint64_t> ZipArchive::indexOf(const QString& name) const
{
    const qsizetype index = names_.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return zip_uint64_t(index);
}

ZipEntryReader ZipArchive::openEntry(zip_uint64_t index, InflationBudget& budget) const
{
    return ZipEntryReader(archive_.get(), index, names_.value(qsizetype(index)), budget);
}

}  // namespace virav
