import QtQuick

// A text a user reads: a heading, a count, a title. Assistive technology
// reads it as well (Qt Quick's own text is not on the accessibility tree).
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
