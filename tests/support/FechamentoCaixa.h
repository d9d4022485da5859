#pragma once

// The counter's closing of the operator's open register as its dialog does it ("Carregar
// Dados", the computed balance typed as counted, "Fechar Caixa"), for the tests and the drivers
// that need a register closed by the program itself. The dialog's question goes to the installed
// presenter, which must answer Yes.

#include "platform/money/Format.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"

// The closed register's ID, or 0 when the dialog refused (its message shown).
inline int FecharCaixaDoOperador(TdmConexao& ADm)
{
    TFrmFechamentoCaixaLogica logica(ADm);
    logica.AoCriar();
    logica.LimparCampos();
    logica.CarregarDados();
    // The cash counted is what the drawer should hold; a drawer that owes (a refund paid out of
    // a register with less cash in it) holds nothing, and the difference is justified.
    const Currency contado = logica.SaldoCalculado < Currency() ? Currency() : logica.SaldoCalculado;
    logica.SaldoInformadoTexto = FormatFloat(u"#,##0.00", contado);
    if (contado != logica.SaldoCalculado)
        logica.Justificativa = QStringLiteral("Estorno pago com a gaveta vazia");
    const int caixa = logica.FIdCaixa;
    return caixa > 0 && logica.FecharCaixa() ? caixa : 0;
}
