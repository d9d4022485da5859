#pragma once

// The 48-column receipts of a withdrawal (sangria) and a supply (suprimento), signed by the
// operator, shown in the receipt preview with the current terminal's printer port and model.
// The preview is a seam: tests install a recorder in its place.

#include <functional>

#include <QDateTime>
#include <QString>

#include "platform/devices/TFisPosPrinterModelo.h"
#include "platform/money/Currency.h"

struct TDadosComprovante
{
    int NumeroOperacao = 0;
    int IDOperador = 0;
    QString Motivo;
    QString Destino;
    QString Origem;
    Currency Valor;
    QString NomeOperador;
    QDateTime DataHora;
};

class TImpressaoComprovante
{
public:
    TImpressaoComprovante() = delete;

    static constexpr int Largura = 48;

    // Builds the receipt and shows it through the installed preview.
    static void ImprimirSangria(int ANumeroOperacao, int AIDOperador, const QString& AMotivo, const QString& ADestino,
                                const QString& AOrigem, Currency AValor, const QString& ANomeOperador,
                                const QDateTime& ADataHora);
    static void ImprimirSuprimento(int ANumeroOperacao, int AIDOperador, const QString& AMotivo,
                                   const QString& ADestino, const QString& AOrigem, Currency AValor,
                                   const QString& ANomeOperador, const QDateTime& ADataHora);

    // The receipt's lines, each ended by CR LF (42 with the company's CNPJ and a reason); the
    // company comes from the company session, the printing time from the program's clock.
    [[nodiscard]] static QString MontarComprovante(bool ASangria, const TDadosComprovante& ADados);

    // What shows a receipt: title, text, printer port and model.
    using TVisualizador = std::function<void(const QString& ATitulo, const QString& ATexto, const QString& APorta,
                                             TFisPosPrinterModelo AModelo)>;
    // An empty function restores the receipt preview window.
    static void DefinirVisualizador(TVisualizador AVisualizador);

private:
    static void Imprimir(bool ASangria, const TDadosComprovante& ADados);
};
