#pragma once

// The cash book's statements: the register chooser (open registers, or either status after the
// toggle), the user's own open register on this terminal, a register's movements in the four
// cash kinds, its sales and a sale's items. Every value is a bound parameter.

#include <QString>

struct TConsultasLivroCaixa {
    // :EMPRESA; open registers, newest opening first. DADOS: "Nº n | dd/mm/yyyy | user | CAIXA: S",
    // "Data não informada" and "Usuário não informado" standing for NULL.
    static const QString SqlCaixa;
    // The toggle's text, kept for the window's life: :EMPRESA and :STATUS, no order; the date
    // and the user are empty when NULL and the tail is trimmed.
    static const QString SqlCaixaStatus;
    // :EMPRESA, :ID_USUARIO, :NOME_TERMINAL (up to 200 characters); the newest open register
    // with an opening date, one row at most.
    static const QString SqlCaixaUsuario;
    // :EMPRESA, :ID_CAIXA; money, cheque and card movements in force (a cancelled sale's left
    // force) by date, then code.
    static const QString SqlValoresCaixa;
    // :EMPRESA, :IDCAIXA; the register's sales in force (VIEW_VENDAS_VIGENTES) with an issue
    // date, by code.
    static const QString SqlVendasRealizadas;
    // :CODIGO; every column of the sale's items.
    static const QString SqlItensVendasRealizadas;
};
