import QtQuick

// Stand-in until the real view lands: takes the studio's inputs, shows nothing.
Item {
    property var viewModel
    property var bridge
}
