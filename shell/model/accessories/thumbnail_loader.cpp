// Pictures for the browser's tiles and the preview, read off the user-interface thread.
#include "shell/model/accessories/thumbnail_loader.h"

#include "common/byte_text.h"
#include "shell/model/accessories/this_computer_rules.h"

#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <fcntl.h>
#include <mutex>
#include <png.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

void pngFailed(png_structp png, png_const_charp)
{
    std::longjmp(png_jmpbuf(png), 1);
}
void pngWarned(png_structp, png_const_charp) {}

// Decodes a PNG one row at a time into a picture of `target` size (an average of the rows and
// columns each pixel covers), so memory is one row and the small picture whatever the PNG's
// size. An interlaced PNG is read from its last pass alone (every other row, full width).
QImage readPngScaled(QIODevice& device, QSize target)
{
    if (target.isEmpty())
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    // Plain storage only between setjmp and a longjmp: no destructor is skipped.
    png_bytep volatile row = nullptr;
    quint64* volatile sums = nullptr; // per target pixel: premultiplied r, g, b, alpha, count
    QImage* volatile result = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        delete[] row;
        delete[] sums;
        delete result;
        return {};
    }
    png_set_read_fn(png, &device, readFromDevice);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4 || width == 0 || height == 0)
        png_error(png, "unexpected row layout");
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const int tw = target.width(), th = target.height();
    row = new png_byte[png_size_t(width) * 4];
    sums = new quint64[size_t(tw) * th * 5]();
    const auto addRow = [&](png_uint_32 y) {
        const int ty = int(quint64(y) * th / height);
        quint64* line = sums + size_t(ty) * tw * 5;
        for (png_uint_32 x = 0; x < width; ++x) {
            const png_bytep p = row + size_t(x) * 4;
            quint64* s = line + size_t(quint64(x) * tw / width) * 5;
            s[0] += quint64(p[0]) * p[3];
            s[1] += quint64(p[1]) * p[3];
            s[2] += quint64(p[2]) * p[3];
            s[3] += p[3];
            s[4] += 1;
        }
    };
    if (!interlaced) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row, nullptr);
            addRow(y);
        }
    } else {
        // Without interlace handling each pass comes as its own small rows; the last pass holds
        // the odd rows at full width.
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 rows = PNG_PASS_COLS(width, pass) == 0 ? 0 : PNG_PASS_ROWS(height, pass);
            for (png_uint_32 i = 0; i < rows; ++i) {
                png_read_row(png, row, nullptr);
                if (pass == 6)
                    addRow(2 * i + 1);
            }
        }
    }
    result = new QImage(target, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < th; ++y) {
        auto* out = reinterpret_cast<QRgb*>(result->scanLine(y));
        for (int x = 0; x < tw; ++x) {
            const quint64* s = sums + (size_t(y) * tw + x) * 5;
            if (s[4] == 0) {
                out[x] = 0;
                continue;
            }
            const quint64 n = s[4];
            // Premultiplied by alpha/255 of each pixel, averaged over the pixels.
            out[x] = qRgba(int(s[0] / 255 / n), int(s[1] / 255 / n), int(s[2] / 255 / n), int(s[3] / n));
        }
    }
    QImage image = *result;
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] row;
    delete[] sums;
    delete result;
    return image;
}

} // namespace

QImage LoadScaledPicture(const QString& path, QSize box)
{
    QFile file;
    if (!OpenRegularFile(path, file))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    QSize fitted = natural;
    if (natural.isValid()) {
        fitted = FitPictureSize(natural, box);
        if (fitted != natural)
            reader.setScaledSize(fitted);
    }
    const QByteArray format = reader.format();
    QImage image = reader.read();
    // Qt decodes some PNGs (16 bits a channel, interlaced) whole before scaling them; past its
    // allocation limit it refuses them.
    if (image.isNull() && format == "png" && natural.isValid() && fitted != natural && file.seek(0))
        image = readPngScaled(file, fitted);
    // A format that does not tell its size before decoding is scaled afterwards.
    if (!image.isNull() && !natural.isValid()) {
        const QSize scaled = FitPictureSize(image.size(), box);
        if (scaled != image.size())
            image = image.scaled(scaled, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

int ReaderThreadCount(int cores)
{
    return std::clamp(cores - 1, 2, 4);
}

// What the workers share with the loader: the generation, and the window to hand pictures to
// (null once the loader is gone). The lock keeps the window from going while a worker posts.
struct ThumbnailLoader::Shared {
    std::mutex lock;
    QObject* context = nullptr;
    std::atomic<int> generation { 0 };
};

ThumbnailLoader::ThumbnailLoader(QObject* context, int threads, Reader reader)
    : m_shared(std::make_shared<Shared>()), m_pool(new QThreadPool), m_reader(std::move(reader))
{
    m_shared->context = context;
    m_pool->setMaxThreadCount(std::max(1, threads));
}

ThumbnailLoader::~ThumbnailLoader()
{
    Cancel();
    {
        std::lock_guard hold(m_shared->lock);
        m_shared->context = nullptr;
    }
    // No job starts any more; a pool with a reader still at work is let go on a thread of its
    // own, which deletes it when that reader returns.
    if (m_pool->activeThreadCount() == 0) {
        delete m_pool;
    } else {
        QThreadPool* pool = m_pool;
        std::thread([pool] {
            pool->waitForDone();
            delete pool;
        }).detach();
    }
}

void ThumbnailLoader::Cancel()
{
    ++m_shared->generation;
    m_pool->clear();
}

void ThumbnailLoader::WaitForWorkers()
{
    m_pool->waitForDone();
}

void ThumbnailLoader::Start(const QList<Job>& jobs, Ready ready)
{
    Cancel();
    const int generation = m_shared->generation;
    auto handOver = std::make_shared<Ready>(std::move(ready));
    for (const Job& job : jobs) {
        m_pool->start([job, generation, handOver, shared = m_shared, reader = m_reader] {
            if (shared->generation != generation)
                return;
            const QImage image = reader(job.path, job.box);
            std::lock_guard hold(shared->lock);
            if (!shared->context || shared->generation != generation)
                return;
            // The hand-over checks the generation again on the window's thread: a cancel may
            // come between the post and its turn.
            QMetaObject::invokeMethod(
                shared->context,
                [job, image, generation, handOver, shared] {
                    if (shared->generation == generation)
                        (*handOver)(job.index, image);
                },
                Qt::QueuedConnection);
        });
    }
}
