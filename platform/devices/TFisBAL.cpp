/*
 * Drives the counter scale. Ativar opens a port that can answer, and solicitar sends one ENQ and
 * collects the STX…ETX answer within TimeOut. InterpretarResposta turns the five characters into
 * kilograms or a negative code. LePeso repeats the request every kIntervaloMs while the answer is
 * zero, unstable or missing, and FUltimoPeso keeps the last result for UltimoPesoLido.
 */
#include "platform/devices/TFisBAL.h"

#include <thread>

#include <QDeadlineTimer>

#include "platform/devices/DeviceError.h"
#include "platform/money/Errors.h"

namespace {

constexpr char ENQ = 0x05;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr int kIntervaloMs = 200;

// The codes share the Currency type with weights. A weight comes only from digits, so it is never
// negative, and every negative value is a code.
const Currency kInstavel = Currency(-1);
const Currency kNegativo = Currency(-2);
const Currency kIlegivel = Currency(-9);
const Currency kSobrecarga = Currency(-10);

} // namespace

TFisBALModelo StrToModeloBalanca(const QString& nome)
{
    const QString n = nome.trimmed();
    for (TFisBALModelo m : {TFisBALModelo::balNenhum, TFisBALModelo::balEnqStx})
        if (n.compare(ModeloBalancaToStr(m), Qt::CaseInsensitive) == 0)
            return m;
    throw InvalidArgumentError(QStringLiteral("Modelo de balança desconhecido: %1").arg(nome));
}

QString ModeloBalancaToStr(TFisBALModelo modelo)
{
    return modelo == TFisBALModelo::balEnqStx ? QStringLiteral("balEnqStx") : QStringLiteral("balNenhum");
}

TFisBAL::TFisBAL() = default;
TFisBAL::~TFisBAL() = default;

void TFisBAL::Ativar()
{
    if (FAtivo)
        return;
    if (Modelo != TFisBALModelo::balNenhum) {
        DevicePortOptions opcoes;
        opcoes.timeoutMs = TimeOut;
        opcoes.serial.baudRate = Velocidade;
        opcoes.roots = Raizes;
        FConexao = openDevicePort(Porta, opcoes);
        // A port that cannot receive cannot carry the scale's answer, so the connection is dropped
        // and FAtivo stays false.
        if (!FConexao->address().twoWay()) {
            FConexao.reset();
            throw DeviceError(QStringLiteral("A porta %1 não serve para a balança: use uma porta serial ou TCP").arg(Porta));
        }
    }
    FAtivo = true;
}

void TFisBAL::Desativar()
{
    FConexao.reset();
    FAtivo = false;
}

Currency TFisBAL::InterpretarResposta(const QByteArray& quadro)
{
    if (quadro.size() != 5)
        return kIlegivel;
    bool digitos = true;
    for (char c : quadro)
        digitos = digitos && c >= '0' && c <= '9';
    // Five digits are grams: "01250" is 1250 with three decimals, 1.250 kg. "00000" gives zero,
    // which LePeso treats as no weight yet.
    if (digitos)
        return Currency::fromScaled(quadro.toLongLong(), 3);
    const auto todos = [&quadro](char letra) { return quadro == QByteArray(5, letra); };
    if (todos('I'))
        return kInstavel;
    if (todos('N'))
        return kNegativo;
    if (todos('S'))
        return kSobrecarga;
    return kIlegivel;
}

TFisBAL::Leitura TFisBAL::solicitar(QByteArray& quadro)
{
    // Each request gets the full TimeOut again, and stale bytes from an earlier answer are thrown
    // away before ENQ goes out.
    FConexao->setDeadline(TimeOut);
    FConexao->discardInput();
    FConexao->write(QByteArray(1, ENQ));
    QByteArray recebido;
    for (;;) {
        const QByteArray parte = FConexao->read(64, FConexao->remainingMs());
        if (parte.isEmpty())
            return recebido.isEmpty() ? Leitura::Silencio : (quadro = recebido, Leitura::Quadro);
        recebido += parte;
        const qsizetype inicio = recebido.indexOf(STX);
        if (inicio < 0)
            continue;
        // ETX is looked for only after the first STX, so bytes before STX and anything after ETX
        // are ignored.
        const qsizetype fim = recebido.indexOf(ETX, inicio + 1);
        if (fim > inicio) {
            quadro = recebido.mid(inicio + 1, fim - inicio - 1);
            return Leitura::Quadro;
        }
    }
}

Currency TFisBAL::LePeso(int esperaMs)
{
    if (!FAtivo)
        throw InvalidOperationError(QStringLiteral("A balança não está ativa."));
    FUltimoPeso = Currency();
    if (Modelo == TFisBALModelo::balNenhum)
        return FUltimoPeso;
    const QDeadlineTimer espera(esperaMs);
    for (;;) {
        const QDeadlineTimer intervalo(kIntervaloMs);
        QByteArray quadro;
        const Currency lido = solicitar(quadro) == Leitura::Silencio ? Currency() : InterpretarResposta(quadro);
        // A positive weight, negative, overload or unreadable ends the wait at once. Zero,
        // unstable (-1) and silence fall through to ask again.
        if (lido > Currency() || lido == kNegativo || lido == kSobrecarga || lido == kIlegivel) {
            FUltimoPeso = lido;
            return lido;
        }
        // Zero, unstable or silent: ask again while the wait lasts.
        FUltimoPeso = lido;
        if (espera.hasExpired())
            return FUltimoPeso;
        if (AoAguardar)
            AoAguardar();
        // The pause fills out the 200 ms interval counted from before the request, but never runs
        // past the overall wait. A request that took 150 ms is followed by a 50 ms pause.
        const qint64 pausa = std::min(intervalo.remainingTime(), espera.remainingTime());
        if (pausa > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
        if (espera.hasExpired())
            return FUltimoPeso;
    }
}
