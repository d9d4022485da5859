#pragma once

// Two linked pseudo-terminals, made by socat (pty, raw, echo=0) in a temporary folder: what
// one end's program writes, the other end reads, as over a serial cable. The program under test
// opens nearEnd(); a simulator opens farEnd(). socat is ended by its process id.

#include <atomic>
#include <thread>

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PtyPair
{
public:
    // Raises std::runtime_error when socat is missing or the links do not appear.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    [[nodiscard]] QString nearEnd() const;
    [[nodiscard]] QString farEnd() const;

    // The line speed (bits per second) set on a terminal device, read with tcgetattr; -1 when
    // it cannot be read.
    [[nodiscard]] static int lineSpeed(const QString& caminho);

private:
    QTemporaryDir FPasta;
    QProcess FSocat;
};

// A counter scale on the far end of a PtyPair, in its own thread: each ENQ it reads is answered
// with the next step of the script (the last step repeats).
class ScaleSimulator
{
public:
    struct Step
    {
        enum class Kind { Frame, Silence } kind = Kind::Frame;
        // What goes between STX and ETX ("01250", "IIIII", "1?5x0").
        QByteArray content;

        static Step weight(const char* gramas) { return {Kind::Frame, QByteArray(gramas)}; }
        static Step fill(char letra) { return {Kind::Frame, QByteArray(5, letra)}; }
        static Step silence() { return {Kind::Silence, {}}; }
    };

    ScaleSimulator(const QString& caminho, QList<Step> roteiro);
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator&) = delete;
    ScaleSimulator& operator=(const ScaleSimulator&) = delete;

    [[nodiscard]] int requests() const;

private:
    void atender();

    int FDescritor = -1;
    int FParar[2] = {-1, -1};
    QList<Step> FRoteiro;
    std::atomic<int> FPedidos{0};
    std::thread FThread;
};
