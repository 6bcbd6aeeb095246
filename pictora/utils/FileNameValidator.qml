import QtQuick

// Lets through only text that can become part of a file name: no path
// separators, no colon, question mark or angle brackets anywhere, and off
// macOS also none of the asterisk, double quote and vertical bar.
RegularExpressionValidator {
    required property bool isMac

    regularExpression: isMac ? /[^\\\/:\<\>\?]*/ : /[^\\\/:\*"\<\>\|\?]*/
}
