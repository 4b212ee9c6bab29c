// Pictures for the browser's tiles, read off the user-interface thread.
#include "shell/accessories/thumbnail_loader.h"

#include "shell/accessories/this_computer_rules.h"

#include <QImageReader>
#include <QMetaObject>

#include <algorithm>

QImage LoadScaledPicture(const QString& path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid()) {
        const QSize fitted = FitPictureSize(natural, box);
        if (fitted != natural)
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    // A format that does not tell its size before decoding is scaled afterwards.
    if (!image.isNull() && !natural.isValid()) {
        const QSize fitted = FitPictureSize(image.size(), box);
        if (fitted != image.size())
            image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

ThumbnailLoader::ThumbnailLoader(QObject* context, int threads) : m_context(context)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

ThumbnailLoader::~ThumbnailLoader()
{
    Cancel();
    m_pool.waitForDone();
}

void ThumbnailLoader::Cancel()
{
    ++*m_generation;
    m_pool.clear();
}

void ThumbnailLoader::Start(const QList<Job>& jobs, Ready ready)
{
    Cancel();
    const int generation = *m_generation;
    auto shared = std::make_shared<Ready>(std::move(ready));
    for (const Job& job : jobs) {
        m_pool.start([job, generation, shared, counter = m_generation, context = m_context] {
            if (*counter != generation)
                return;
            const QImage image = LoadScaledPicture(job.path, job.box);
            if (*counter != generation)
                return;
            // The loader's destructor waits for this worker, so the context outlives the call;
            // the hand-over itself checks the generation again on the context's thread.
            QMetaObject::invokeMethod(
                context,
                [job, image, generation, shared, counter] {
                    if (*counter == generation)
                        (*shared)(job.index, image);
                },
                Qt::QueuedConnection);
        });
    }
}
