#pragma once
// The board's own state: the column a drag is over, by its status's text
// form ("" while none). Created with the board and gone with it.

#include "DropHighlightState.h"

class KanbanDropUIState : public DropHighlightState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString targetedColumn READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit KanbanDropUIState(QObject *parent = nullptr)
        : DropHighlightState(parent)
    {
    }
};
