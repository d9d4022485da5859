#pragma once

// The tests of money kept in cents across finance: the counter's shop (company 1, the operator
// ANA (7) logged in on "CAIXA-01", bank account 3 holding 2000,00), a supplier (5) and a customer
// (9), the operator's register opened by the counter's own opening dialog, and titles entered,
// settled and reversed through the finance windows' logic as the program does, the presenter
// answering each question the windows ask.

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/ValorDigitado.h"
#include "tests/pos/caixa/CaixaTeste.h"

class FinancasEmCentavos : public CaixaTeste
{
protected:
    void SetUp() override;

    // The operator's register opened by "Abertura de Caixa" with `saldo` typed, taken from bank
    // account 3; its ID (also kept in FCaixa).
    int abrirTurno(const QString& saldo);

    // A title entered by its entry window ("Incluir", "Salvar | F5"): supplier 5 or customer 9,
    // the document, the amount as typed and chart-of-accounts entry `conta`; its CODIGO.
    int lancarPagar(const QString& documento, const QString& valor, int conta);
    int lancarReceber(const QString& documento, const QString& valor, int conta);

public:
    // What the user types in the settlement window. With `calcular`, the settlement amounts are
    // computed as leaving the discount rate does, and `pago` (when given) overwrites the amount
    // paid after it.
    struct Baixa
    {
        QString pago;
        QDate data;
        QString desconto{};
        QString juros{};
        QString multa{};
        QString cartorio{};
        QString boleto{};
        // Paid through this bank account instead of the register.
        QString contaBanco{};
        bool calcular = false;
        // The answer to the complementary title's question, when it is asked.
        bool complementar = false;
    };
protected:
    // The settlement from the open register FCaixa; True when written.
    bool baixarPagar(int codigo, const Baixa& b);
    bool baixarReceber(int codigo, const Baixa& b);
    // The reversal, answered Yes; True when written.
    bool estornarReceber(int codigo);

    // The remainder of title `codigo` in FIN_CTAPAGAR or FIN_CTARECEBER (0 when none).
    [[nodiscard]] int complementarDe(const QString& tabela, int codigo);

    int FCaixa = 0;
};
