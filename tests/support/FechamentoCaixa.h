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
    logica.SaldoInformadoTexto = FormatFloat(u"#,##0.00", logica.SaldoCalculado);
    const int caixa = logica.FIdCaixa;
    return caixa > 0 && logica.FecharCaixa() ? caixa : 0;
}
