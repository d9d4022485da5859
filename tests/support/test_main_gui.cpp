#include <clocale>

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/ui/WindowFocus.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: numbers in XML and SQL need the C numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    // As the program's start-up does: a dialog that closes gives the keyboard back to its window.
    const WindowFocus::DialogWatch dialogos;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
