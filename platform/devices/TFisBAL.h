#pragma once

// The counter's serial scale. balNenhum means no scale; balEnqStx is the request/answer protocol
// most Brazilian counter scales speak: the program sends ENQ, the scale answers STX, five
// characters and ETX, the characters being the weight in grams or all one letter: "IIIII"
// unstable, "NNNNN" negative, "SSSSS" overload.
//
// LePeso repeats the request about every 200 ms while the weight is zero or unstable, until the
// wait ends, and gives kilograms or one of the sale screen's codes:
//    0 no answer, or only zero, until the wait ended
//   -1 still unstable
//   -2 negative
//   -9 an answer that cannot be read
//  -10 overload
// I/O runs on the caller's thread; between requests AoAguardar runs (the sale screen repaints
// its status line there, taking no key).

#include <functional>
#include <memory>

#include <QString>

#include "platform/devices/DeviceConnection.h"
#include "platform/money/Currency.h"

class DeviceConnection;

enum class TFisBALModelo { balNenhum, balEnqStx };

// The model named in the scale settings, compared without regard to case or blanks. Raises
// InvalidArgumentError "Modelo de balança desconhecido: %s".
[[nodiscard]] TFisBALModelo StrToModeloBalanca(const QString& nome);
[[nodiscard]] QString ModeloBalancaToStr(TFisBALModelo modelo);

class TFisBAL
{
public:
    TFisBAL();
    ~TFisBAL();
    TFisBAL(const TFisBAL&) = delete;
    TFisBAL& operator=(const TFisBAL&) = delete;

    TFisBALModelo Modelo = TFisBALModelo::balNenhum;
    QString Porta = QStringLiteral("COM1");
    // Used when the port text has no ":<baud>".
    int Velocidade = 4800;
    // Milliseconds one request may take.
    int TimeOut = 2000;
    // Weighing wanted by the sale screen while the scale is active.
    bool MonitorarBalanca = false;
    // Runs between requests.
    std::function<void()> AoAguardar;
    DeviceRoots Raizes;

    // Opens the port (nothing for balNenhum). Raises DeviceError.
    void Ativar();
    void Desativar();
    [[nodiscard]] bool Ativo() const { return FAtivo; }

    // Kilograms or a code (above); waits at most `esperaMs` milliseconds beyond the last
    // request. balNenhum gives 0 at once. Raises InvalidOperationError when not active and
    // DeviceError when the port fails.
    [[nodiscard]] Currency LePeso(int esperaMs = 3000);
    [[nodiscard]] Currency UltimoPesoLido() const { return FUltimoPeso; }

    // The meaning of one answer frame (STX ... ETX, without them): kilograms or a code; 0 for
    // a zero weight.
    [[nodiscard]] static Currency InterpretarResposta(const QByteArray& quadro);

private:
    enum class Leitura { Silencio, Quadro };
    Leitura solicitar(QByteArray& quadro);

    std::unique_ptr<DeviceConnection> FConexao;
    bool FAtivo = false;
    Currency FUltimoPeso;
};
