#pragma once
// ThumbnailLoader: reads pictures for the browser's tiles and the main window's preview on worker
// threads, each scaled while it is decoded, and hands each finished image to the user-interface
// thread. A new start or a cancel makes every earlier request go quiet (a generation count), so a
// folder left behind never paints into the next one. The workers only make QImages; the window
// turns them into pixmaps. Nothing waits for a worker: a reader that is slow (a file on a dead
// network share) holds up neither the window's closing nor, with two or more threads, the others.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

// Reads a picture scaled down, proportions kept, to fit `box` when it is larger (FitPictureSize);
// a null image when the file cannot be read as a picture. Only a regular file is read (a FIFO is
// never waited for); the path may keep the bytes of a name that is no UTF-8. A PNG too large to
// decode whole within Qt's allocation limit is read row by row into the small picture. Safe on
// any thread.
QImage LoadScaledPicture(const QString& path, QSize box);

// The number of reader threads on a machine of `cores` cores: one core is left for the window,
// but never fewer than two readers, so one slow file never stalls every other; at most four.
int ReaderThreadCount(int cores);

class ThumbnailLoader {
public:
    struct Job {
        int index = 0; // the tile the picture is for
        QString path;
        QSize box;
    };
    // Ready runs on the thread of `context` (the window), once per job of the current generation,
    // with a null image for a picture that could not be read.
    using Ready = std::function<void(int index, const QImage& image)>;
    // How a job's picture is read (LoadScaledPicture; tests put in a reader they hold up).
    using Reader = std::function<QImage(const QString& path, QSize box)>;

    ThumbnailLoader(QObject* context, int threads, Reader reader = LoadScaledPicture);
    // Cancels and returns at once: a picture still being read is dropped when it is done, and
    // its thread ends then.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Cancels what was asked before, then starts reading the jobs' pictures in their order.
    void Start(const QList<Job>& jobs, Ready ready);
    // No earlier job reports any more; those not yet begun are dropped.
    void Cancel();
    // Waits until every started job has finished reading (tests and benchmarks).
    void WaitForWorkers();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThreadPool* m_pool;
    Reader m_reader;
};
