// The peer of the start-up benchmark: a bare Qt Quick window of the main
// window's default size with a filled background and a line of text, nothing
// else.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window {
    visible: true
    width: 1280
    height: 800
    color: "#1e1e1e"
    Text { anchors.centerIn: parent; text: "Bare window"; color: "white" }
})");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
