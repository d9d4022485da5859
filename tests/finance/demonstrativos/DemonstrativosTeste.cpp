/*
 * Builds the statements tests' fixture on top of the financial registers' one. SetUp adds a second
 * company and registers the forms. inserirVenda and inserirCompra each write one row through
 * executar with named parameters, and inserirMes uses them to lay down July 2025's sales, titles
 * and purchases. abrirJanela creates and shows the window and keeps it in a QPointer, which
 * TearDown deletes before the base teardown runs.
 */
#include "tests/finance/demonstrativos/DemonstrativosTeste.h"

#include "core/TFormulariosSistema.h"

void Demonstrativos::SetUp()
{
    // The base SetUp runs first, so the fixture's connection and base rows exist before company 2
    // is written.
    CadastrosFinanceiros::SetUp();
    inserirEmpresa(2, QStringLiteral("FILIAL"), QStringLiteral("11444777000161"));
    // Registered in SetUp so that CriarFormulario in abrirJanela can create TFrmDemonstrativos in
    // any test.
    RegistrarFormularios(dm.DBConexao);
}

void Demonstrativos::TearDown()
{
    // data() is null when no window was opened or it was already destroyed, and deleting null does
    // nothing. The window goes before the base TearDown, which may close what the window still
    // uses.
    delete demonstrativos.data();
    CadastrosFinanceiros::TearDown();
}

// TIPO_NF follows the status: FECHADO gives NFE, TRANSMITIDO, CONTIGENCIA or CANCELADO give NFCE,
// and anything else (FATURADO, ABERTO, empty) gives PDV. An empty status is stored as NULL, and a
// plano of 0 or less leaves the chart entry NULL.
void Demonstrativos::inserirVenda(int numeroEmpresa, const QString& status, const QString& operacao, const QDate& emissao,
                                  const QString& total, const QString& custo, int plano)
{
    // With the columns the program writes beside each state: a non-fiscal sale invoiced with
    // nothing sent, an NFC-e sent or off-line, an NF-e closed.
    const QString tipo = status == u"FECHADO" ? QStringLiteral("NFE")
                         : (status == u"TRANSMITIDO" || status == u"CONTIGENCIA" || status == u"CANCELADO")
                             ? QStringLiteral("NFCE")
                             : QStringLiteral("PDV");
    // CONTIGENCIA gives OFFLINE, a PDV sale NAO, and the other NFE or NFCE states SIM. For
    // example, TRANSMITIDO gives NFCE with SIM, and FATURADO gives PDV with NAO.
    const QString enviado = status == u"CONTIGENCIA" ? QStringLiteral("OFFLINE")
                            : tipo == u"PDV"          ? QStringLiteral("NAO")
                                                      : QStringLiteral("SIM");
    // Parameters are bound by name, so their order in the list need not match the column order.
    // Total and cost are parsed from text with a decimal comma, such as 100,10.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, STATUS, OPERACAO, EMISSAO, TOTAL_NF, VLR_CUSTO_PRODUTO, "
                            "ID_PLANO_CONTAS, TIPO_NF, NFE_TRANSMITIDO) VALUES (:E, :S, :O, :D, :T, :C, :P, :TIPO, :ENV)"),
             {{"E", numeroEmpresa},
              {"TIPO", tipo},
              {"ENV", enviado},
              {"S", status.isEmpty() ? QVariant() : QVariant(status)},
              {"O", operacao},
              {"D", emissao.toString(Qt::ISODate)},
              {"T", QVariant::fromValue(Currency::fromText(total))},
              {"C", QVariant::fromValue(Currency::fromText(custo))},
              {"P", plano > 0 ? QVariant(plano) : QVariant()}});
}

// The company is fixed at 1. The timestamp keeps the seconds, so inserirMes's 23:59:00 and
// 00:00:01 purchases sit on either side of the July–August boundary.
void Demonstrativos::inserirCompra(const QDateTime& data, const QString& total, int plano, bool lancada)
{
    executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO) "
                            "VALUES (1, :D, :T, :P, :A)"),
             {{"A", lancada ? QStringLiteral("SIM") : QStringLiteral("NAO")},
              {"D", data.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
              {"T", QVariant::fromValue(Currency::fromText(total))},
              {"P", plano > 0 ? QVariant(plano) : QVariant()}});
}

void Demonstrativos::inserirMes()
{
    const QString saida = QStringLiteral("SAIDA");
    // Counted on the cards of company 1 for July: 400,00 sold, 180,00 of cost, 3 sales.
    inserirVenda(1, QStringLiteral("FECHADO"), saida, QDate(2025, 7, 1), QStringLiteral("100,10"), QStringLiteral("60"), 205);
    // Counted totals: 100,10 + 250,25 + 49,65 = 400,00 sold, and 60 + 100 + 20 = 180 of cost.
    inserirVenda(1, QStringLiteral("FATURADO"), saida, QDate(2025, 7, 15), QStringLiteral("250,25"), QStringLiteral("100"), 205);
    // No plano, so this counted sale has a NULL chart entry. As a TRANSMITIDO sale it is written
    // as NFCE with SIM.
    inserirVenda(1, QStringLiteral("TRANSMITIDO"), saida, QDate(2025, 7, 31), QStringLiteral("49,65"), QStringLiteral("20"));
    // Not counted: open, cancelled, an entry, outside the month, another company.
    inserirVenda(1, QStringLiteral("ABERTO"), saida, QDate(2025, 7, 10), QStringLiteral("999"));
    // Gets the same NFCE type as the counted TRANSMITIDO sale, so only its status separates the
    // two.
    inserirVenda(1, QStringLiteral("CANCELADO"), saida, QDate(2025, 7, 10), QStringLiteral("888"));
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("ENTRADA"), QDate(2025, 7, 10), QStringLiteral("777"));
    // 30/06 and 01/08 lie one day before and one day after July.
    inserirVenda(1, QStringLiteral("FATURADO"), saida, QDate(2025, 6, 30), QStringLiteral("555"));
    inserirVenda(1, QStringLiteral("FATURADO"), saida, QDate(2025, 8, 1), QStringLiteral("444"));
    // Company 2 is the FILIAL added in SetUp; it has sales in July but is not counted for company
    // 1.
    inserirVenda(2, QStringLiteral("FATURADO"), saida, QDate(2025, 7, 10), QStringLiteral("333"), QStringLiteral("33"));
    // The lowest code among all the sales just written, later used as the receivable's IDVENDA.
    const int vendaA = valor(QStringLiteral("SELECT MIN(CODIGO) FROM VENDAS")).toInt();

    // Titles: a payable on the sales entry (205) and one for goods (229), both settled in July;
    // an open payable; interest received by hand and on a sale-born receivable (335).
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) "
                            "VALUES (1, 30, 30, 'SIM', '2025-07-20', 205)"));
    // With the 30 paid on 205, the payables settled in July total 30 + 600 = 630.
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) "
                            "VALUES (1, 600, 600, 'SIM', '2025-07-15', 229)"));
    // No payment date and QUITADO NAO, so it stays open.
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, QUITADO, ID_PLANO_CONTA) VALUES (1, 999, 'NAO', 229)"));
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) "
                            "VALUES (1, 12, 12, 'SIM', '2025-07-05', 335)"));
    // The sale-born receivable is written inside comVendaAberta for vendaA and carries that sale's
    // code in IDVENDA.
    comVendaAberta(vendaA, [&] {
        // Paid 42 = 40 of value + 1,5 of interest + 0,5 of fine.
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, DESPESAS_JUROSVALOR, DESPESAS_MULTA, "
                                "VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA, IDVENDA) VALUES (1, 40, 1.5, 0.5, 42, "
                                "'SIM', '2025-07-06', 335, :V)"),
                 {{"V", vendaA}});
    });
    // An open receivable with no payment date, alongside the open payable.
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, QUITADO, ID_PLANO_CONTA) VALUES (1, 70, 'NAO', 335)"));
    // Goods bought on the month's last evening, and in August.
    inserirCompra(QDateTime(QDate(2025, 7, 31), QTime(23, 59, 0)), QStringLiteral("150"), 229);
    inserirCompra(QDateTime(QDate(2025, 8, 1), QTime(0, 0, 1)), QStringLiteral("80"), 229);
}

TFrmDemonstrativos* Demonstrativos::abrirJanela()
{
    // Kept in the QPointer so TearDown can delete it. setActiveWindow and activateWindow give it
    // focus, so the keyboard clicks of the tests reach its widgets.
    auto* j = CriarFormulario<TFrmDemonstrativos>();
    demonstrativos = j;
    j->show();
    QApplication::setActiveWindow(j);
    j->activateWindow();
    return j;
}
