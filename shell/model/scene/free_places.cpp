// Where new icons go on the floor.
#include "shell/model/scene/free_places.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr double columnStep = 1.5;

struct Grid {
    double left;     // x of column 0
    double firstRow; // z of row 0 (row 1 is the import's first)
    int lastColumn;  // the last column on the floor
    int lastRow;     // the last row behind the start panel
};

Grid gridOf(const ImportFloor& floor)
{
    Grid grid;
    grid.left = -double(floor.width) / 2;
    grid.firstRow = double(floor.z) - double(floor.height) / 2 + double(floor.panelDepth) + 0.2;
    grid.lastColumn = std::max(0, int(std::floor(double(floor.width) / columnStep + 1e-6)));
    // Half a row of room is left before the start panel's back edge.
    const double nearEdge = double(floor.z) + double(floor.height) / 2 - double(floor.panelDepth);
    grid.lastRow = std::max(1, int(std::floor(nearEdge - 0.5 - grid.firstRow + 1e-6)));
    return grid;
}

qint64 cellKey(int column, int row)
{
    return (qint64(row) << 32) ^ qint64(quint32(column));
}

} // namespace

QList<QVector3D> NextFreePlaces(const QList<QVector3D>& occupied, const ImportFloor& floor, int count, float y)
{
    const Grid grid = gridOf(floor);
    // Each occupied position takes its nearest place: one pass, whatever the number of icons.
    QSet<qint64> taken;
    taken.reserve(int(occupied.size()));
    for (const QVector3D& at : occupied)
        taken.insert(cellKey(int(std::lround((double(at.x()) - grid.left) / columnStep)),
                             int(std::lround(double(at.z()) - grid.firstRow))));
    QList<QVector3D> places;
    const auto consider = [&](int column, int row) {
        if (places.size() >= count || taken.contains(cellKey(column, row)))
            return;
        places << QVector3D(float(grid.left + column * columnStep), y, float(grid.firstRow + row));
        taken.insert(cellKey(column, row));
    };
    for (int row = 1; row <= grid.lastRow && places.size() < count; ++row)
        for (int column = 0; column <= grid.lastColumn; ++column)
            consider(column, row);
    // A full floor: further rows behind its far end, away from the start panel.
    for (int row = 0; places.size() < count; --row)
        for (int column = 0; column <= grid.lastColumn; ++column)
            consider(column, row);
    return places;
}
