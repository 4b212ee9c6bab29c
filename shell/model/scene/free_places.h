#pragma once
// Where new icons go on the floor: the places of a grid in front of the floor's far end, the
// first ones no icon takes yet.
#include <QList>
#include <QVector3D>

// The floor "app_floor" (its width, height and centre z) and the depth of the start panel in
// front of it.
struct ImportFloor {
    float width = 7.f;
    float height = 8.8f;
    float z = -4.3f;
    float panelDepth = 0.8f;
};

// The first `count` free places, in order, at height y: the grid of the import (columns 1.5
// apart from x = -width / 2, rows 1 apart from z = floor z - height / 2 + panel depth + 0.2 + 1),
// row by row, only the columns and rows that lie on the floor and behind the start panel. A place
// is taken when an occupied position lies nearer to it than to any other place of the grid. When
// the floor is full, rows continue behind its far end, so no two icons ever share a place.
QList<QVector3D> NextFreePlaces(const QList<QVector3D>& occupied, const ImportFloor& floor, int count, float y);
