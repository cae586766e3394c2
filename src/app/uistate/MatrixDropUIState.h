#pragma once
// The matrix's own state: the quadrant card a drag is over, by the
// quadrant's text form ("" while none). Created with the matrix and gone
// with it.

#include "DropHighlightState.h"

class MatrixDropUIState : public DropHighlightState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString targetedQuadrant READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit MatrixDropUIState(QObject *parent = nullptr)
        : DropHighlightState(parent)
    {
    }
};
