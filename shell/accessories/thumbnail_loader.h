#pragma once
// ThumbnailLoader: reads pictures for the browser's tiles on worker threads, each scaled while it
// is decoded, and hands each finished image to the user-interface thread. A new start or a cancel
// makes every earlier request go quiet (a generation count), so a folder left behind never paints
// into the next one. The workers only make QImages; the window turns them into pixmaps.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Reads a picture scaled down, proportions kept, to fit `box` when it is larger (FitPictureSize);
// a null image when the file cannot be read as a picture. Safe on any thread.
QImage LoadScaledPicture(const QString& path, QSize box);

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

    ThumbnailLoader(QObject* context, int threads);
    // Cancels, and waits for the pictures being read at that moment.
    ~ThumbnailLoader();

    // Cancels what was asked before, then starts reading the jobs' pictures in their order.
    void Start(const QList<Job>& jobs, Ready ready);
    // No earlier job reports any more; those not yet begun are dropped.
    void Cancel();
    // Waits until every started job has finished reading (tests and benchmarks).
    void WaitForWorkers() { m_pool.waitForDone(); }

private:
    QObject* m_context;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
};
