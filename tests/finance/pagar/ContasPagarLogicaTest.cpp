// The payables' rules on a test database with the clock at 31/07/2025 and the recording
// presenter: the browser's lists, buttons and pre-checks with the rights, the entry's defaults
// and checks, and the settlement window's checks in order, its amounts, the complementary
// question and the reversal with their messages.

#include <gtest/gtest.h>

#include "finance/pagar/TFrmContaPagarLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/pagar/ContasPagarTeste.h"

namespace {

// Suppliers 5 (with CNPJ), 6 (without) and 7 (given NAO), plus account 1 at 500. No register is
// opened here, so the tests that need one call caixa themselves.
class ContasPagarLogica : public ContasPagarTeste
{
protected:
    void SetUp() override
    {
        ContasPagarTeste::SetUp();
        fornecedor(5, QStringLiteral("ATACADO SUL"), QStringLiteral("11222333000181"));
        fornecedor(6, QStringLiteral("BETA"));
        // Supplier 7 shows up neither in the browser's supplier list nor in the entry's search
        // below.
        fornecedor(7, QStringLiteral("ANTIGO"), QString(), QStringLiteral("NAO"));
        conta(1, QStringLiteral("LOJA"), QStringLiteral("500"));
    }
    // The CODIGO column of a list.
    static QStringList codigos(QueryModel& m)
    {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r.append(m.field(i, QStringLiteral("CODIGO")).asString());
        return r;
    }
    // The messages' texts without the user's greeting.
    QStringList ditos()
    {
        const QStringList r = textos();
        // Clearing the recorded screen makes each call return only what was said since the
        // previous one.
        tela.clear();
        return r;
    }
    TFrmCtaPagarBaixasLogica baixas(int codigo)
    {
        // Returned by value; a title that fails to open marks the test failed through EXPECT_TRUE
        // but still returns the logic object.
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 1, 1, terminal);
        EXPECT_TRUE(l.Abrir(codigo));
        return l;
    }
};

TEST_F(ContasPagarLogica, ListsBySupplierAndCompanyInTheirOrder)
{
    titulo(10, 5, QStringLiteral("A"), QStringLiteral("10"), QDate(2025, 8, 10));
    titulo(11, 6, QStringLiteral("B"), QStringLiteral("10"), QDate(2025, 8, 20));
    titulo(12, 5, QStringLiteral("C"), QStringLiteral("10"), QDate(2025, 7, 1), QStringLiteral("SIM"));
    titulo(13, 6, QStringLiteral("D"), QStringLiteral("10"), QDate(2025, 7, 1), QStringLiteral("SIM"));
    // Title 14 belongs to company 2 and never appears in company 1's lists.
    titulo(14, 5, QStringLiteral("E"), QStringLiteral("10"), QDate(2025, 9, 1), QStringLiteral("NAO"), 2);
    // Title 12 is paid on 15/07 and 13 on 20/07, so 13 is expected first in the settled list. The
    // open list likewise puts 11, due 20/08, before 10, due 10/08.
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET DATA_PAGTO = IIF(CODIGO = 12, '2025-07-15', '2025-07-20')"
                            " WHERE QUITADO = 'SIM'"));
    TFrmContaPagarLogica l(dm.DBConexao, 1, QStringLiteral("FrmContaPagar"));
    l.CarregarFornecedores();
    QStringList fornecedores;
    for (const TFornecedorLista& f : l.Fornecedores())
        fornecedores.append(QStringLiteral("%1:%2").arg(f.CODIGO).arg(f.TEXTO));
    // Code 0 is the all-suppliers item, and a supplier without CNPJ is shown with "Sem CPF/CNPJ".
    // Supplier 7 is absent.
    EXPECT_EQ(fornecedores, (QStringList{QStringLiteral("0:<Todos os Fornecedores>"),
                                         QStringLiteral("5:ATACADO SUL | 11222333000181"),
                                         QStringLiteral("6:BETA | Sem CPF/CNPJ")}));
    struct Caso
    {
        bool todos;
        int fornecedor;
        QStringList abertos;
        QStringList baixados;
    };
    const Caso casos[] = {
        {true, 5, {QStringLiteral("11"), QStringLiteral("10")}, {QStringLiteral("13"), QStringLiteral("12")}},
        {false, 0, {QStringLiteral("11"), QStringLiteral("10")}, {QStringLiteral("13"), QStringLiteral("12")}},
        {false, 5, {QStringLiteral("10")}, {QStringLiteral("12")}},
        {false, 6, {QStringLiteral("11")}, {QStringLiteral("13")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fornecedor);
        l.DefinirTodos(false);
        l.DefinirFornecedor(c.fornecedor);
        l.DefinirTodos(c.todos);
        l.AbrirTitulos();
        EXPECT_EQ(codigos(l.Abertos()), c.abertos);
        EXPECT_EQ(codigos(l.Baixados()), c.baixados);
    }
    l.DefinirTodos(true);
    EXPECT_EQ(l.Fornecedor(), 0);
    const TBotoesContaPagar carteira = l.Botoes();
    // The open-titles page enables everything except Estornar.
    EXPECT_TRUE(carteira.Incluir && carteira.Baixar && carteira.Editar && carteira.Visualizar && !carteira.Estornar);
    l.DefinirPagina(TFrmContaPagarLogica::TPagina::Historico);
    const TBotoesContaPagar historico = l.Botoes();
    // The history page enables only Visualizar and Estornar.
    EXPECT_TRUE(!historico.Incluir && !historico.Baixar && !historico.Editar && historico.Visualizar &&
                historico.Estornar);
    // Row 0 of the history page is title 13, the first in the settled list's order.
    EXPECT_EQ(l.TituloDaLinha(0), std::optional<int>(13));
}

TEST_F(ContasPagarLogica, ActionsNeedTheirRightAndAnOpenRegister)
{
    TFrmContaPagarLogica l(dm.DBConexao, 1, QStringLiteral("FrmContaPagar"));
    // Starts at -1, so a successful check visibly writes the register's id into it.
    int caixaId = -1;
    // The administrator without a loaded list and without a register.
    EXPECT_FALSE(l.PodeIniciarInclusao());
    EXPECT_FALSE(l.PodeIniciarBaixa(caixaId));
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Dados não carregados. Tente novamente."),
                                    QStringLiteral("Usuário não esta com caixa aberto")}));
    caixa(3);
    l.AbrirTitulos();
    EXPECT_TRUE(l.PodeIniciarInclusao());
    EXPECT_TRUE(l.PodeIniciarBaixa(caixaId));
    // The settlement check hands back the open register through caixaId.
    EXPECT_EQ(caixaId, 3);
    EXPECT_TRUE(l.PodeIniciarEstorno(caixaId));
    EXPECT_TRUE(ditos().isEmpty());
    // A user with no right on the window.
    inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("OPERADOR"), 1);
    // The same logic object now answers for ANA, so the rights are read on every check, not when
    // the object is built.
    usuario.IniciarSessao(2, QStringLiteral("ANA"), QStringLiteral("ana"));
    EXPECT_FALSE(l.PodeIniciarInclusao());
    EXPECT_FALSE(l.PodeIniciarEdicao());
    EXPECT_FALSE(l.PodeIniciarBaixa(caixaId));
    EXPECT_FALSE(l.PodeIniciarEstorno(caixaId));
    // Settling and editing both report the alter message, while reversing reports the delete one.
    QStringList esperado{QStringLiteral("Você não tem permissão para incluir registros."),
                         QStringLiteral("Você não tem permissão para alterar registros."),
                         QStringLiteral("Você não tem permissão para alterar registros."),
                         QStringLiteral("Você não tem permissão para excluir registros.")};
    QStringList vistos;
    for (const QString& t : ditos())
        vistos.append(QString(t).remove(QStringLiteral("ANA, \r\n")));
    EXPECT_EQ(vistos, esperado);
}

TEST_F(ContasPagarLogica, EntryDefaultsChecksAndSave)
{
    TFrmIncluirCtaPagarLogica l(dm.DBConexao, 1);
    l.IdFornecedor = 6;
    // Defaults come from the clock's 31/07/2025: a due date 30 days later (30/08/2025), open, no
    // protest, type PAGAR, company 1, and the supplier taken from IdFornecedor.
    l.Novo();
    EXPECT_EQ(QStringList({l.DATA.toString(Qt::ISODate), l.VENCIMENTO.toString(Qt::ISODate), l.QUITADO,
                           l.PROTESTOSTATUS, QString::number(l.EMPRESA), l.TIPO, l.FORNECEDOR}),
              (QStringList{QStringLiteral("2025-07-31"), QStringLiteral("2025-08-30"), QStringLiteral("NAO"),
                           QStringLiteral("NAO"), QStringLiteral("1"), QStringLiteral("PAGAR"), QStringLiteral("6")}));
    EXPECT_EQ(l.NomeFornecedor(6), QStringLiteral("BETA"));
    l.IdFornecedor = 0;
    // With IdFornecedor 0, Novo leaves the supplier empty.
    l.Novo();
    EXPECT_TRUE(l.FORNECEDOR.isEmpty());
    l.FORNECEDOR = QStringLiteral("5");
    // Salvar returns the first failing field, in the order Documento, Valor, PlanoConta, or Nenhum
    // once it saves. Each failure records one message.
    EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::Documento);
    l.DOCUMENTO = QStringLiteral("BOL-77");
    // A value of zero is refused like a missing one.
    l.VALOR = QStringLiteral("0");
    EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::Valor);
    l.VALOR = QStringLiteral("250,40");
    // Saved only with an analytic entry of the chart (a group such as 4 has no line).
    EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::PlanoConta);
    // Entry 4 is a group, refused with the same message as no entry at all.
    l.ID_PLANO_CONTA = QStringLiteral("4");
    EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::PlanoConta);
    l.ID_PLANO_CONTA = QStringLiteral("283");
    EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::Nenhum);
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("É Obrigatorio o numero do Documento!"),
                                    QStringLiteral("É Obrigatorio inserir o valor!"),
                                    TFrmIncluirCtaPagarLogica::MensagemContaAnalitica,
                                    TFrmIncluirCtaPagarLogica::MensagemContaAnalitica}));
    // The newest code is the title just saved.
    const int codigo = valor(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CTAPAGAR")).toInt();
    TFrmIncluirCtaPagarLogica edicao(dm.DBConexao, 1);
    // Editing reloads the saved value as 250,40. Saving 260 then updates the same row, so one row
    // remains and VALOR_SALDO follows VALOR.
    ASSERT_TRUE(edicao.Editar(codigo));
    EXPECT_EQ(edicao.VALOR, QStringLiteral("250,40"));
    edicao.VALOR = QStringLiteral("260");
    EXPECT_EQ(edicao.Salvar(), TCampoEntradaPagar::Nenhum);
    EXPECT_EQ(linhas(QStringLiteral("SELECT FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR, VALOR_SALDO, QUITADO,"
                                    " PROTESTOSTATUS, TIPO, EMPRESA FROM FIN_CTAPAGAR")),
              QStringList{QStringLiteral("5|31/07/2025|30/08/2025|BOL-77|260|260|NAO|NAO|PAGAR|1")});
    // The supplier search leaves out the inactive ones.
    Query q(dm.DBConexao, QStringLiteral("SELECT NOME FROM CAD_FORNECEDOR WHERE ") +
                              TFrmIncluirCtaPagarLogica::PesquisaFornecedor().Filtro + QStringLiteral(" ORDER BY NOME"));
    QStringList achados;
    for (q.open(); !q.eof(); q.next())
        achados.append(q.field(QStringLiteral("NOME")).asString());
    EXPECT_EQ(achados, (QStringList{QStringLiteral("ATACADO SUL"), QStringLiteral("BETA")}));
}

TEST_F(ContasPagarLogica, SettlementChecksInOrderWithTheirFocus)
{
    caixa(1);
    titulo(10, 5, QStringLiteral("DOC"), QStringLiteral("100"));
    struct Caso
    {
        const char* nome;
        std::function<void(TFrmCtaPagarBaixasLogica&)> preparar;
        QList<bool> respostas;
        QString mensagem;
        TCampoBaixaPagar foco;
    };
    // Each case breaks one thing. Baixar first asks "Deseja baixar esta parcela?" and then stops
    // at that case's check, leaving focus on the field to correct.
    const Caso casos[] = {
        {"no to the question", [](auto&) {}, {false}, QString(), TCampoBaixaPagar::Nenhum},
        {"no document", [](auto& l) { l.DOCUMENTO = QStringLiteral("   "); }, {true},
         QStringLiteral("não há documento para baixar"), TCampoBaixaPagar::Nenhum},
        {"settled", [](auto& l) { l.QUITADO = QStringLiteral("SIM"); }, {true},
         QStringLiteral("Documento já foi baixado"), TCampoBaixaPagar::Nenhum},
        {"no payment date", [](auto& l) { l.DATA_PAGTO = QDate(); }, {true},
         QStringLiteral("Informe a data de pagamento do Documento"), TCampoBaixaPagar::DataPagamento},
        {"nothing paid, no", [](auto& l) { l.VALOR_PAGO = QStringLiteral("0"); }, {true, false},
         QStringLiteral("O valor pago está vazio. Deseja baixar este título mesmo assim?"), TCampoBaixaPagar::ValorPago},
        {"bank without account",
         [](auto& l) {
             l.VALOR_PAGO = QStringLiteral("100");
             // Destination 1 is the bank, with no account chosen in the edit.
             l.ConfigurarDestino(1);
         },
         {true}, QStringLiteral("Selecione um conta BANCo"), TCampoBaixaPagar::ContaCorrente},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh logic per case, so one case's changes never carry into the next. VALOR_PAGO is
        // set to 100 before preparar so only the case's own change fails the checks.
        TFrmCtaPagarBaixasLogica l = baixas(10);
        l.IniciarBaixa();
        l.VALOR_PAGO = QStringLiteral("100");
        c.preparar(l);
        for (const bool r : c.respostas)
            tela.answer(r);
        TCampoBaixaPagar foco = TCampoBaixaPagar::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        EXPECT_EQ(foco, c.foco);
        const QStringList d = ditos();
        EXPECT_EQ(d.value(0), QStringLiteral("Deseja baixar esta parcela?"));
        // When mensagem is empty, the last message must be the opening question itself, meaning
        // nothing was said after the No.
        EXPECT_EQ(d.value(d.size() - 1), c.mensagem.isEmpty() ? d.value(0) : c.mensagem);
    }
    // Across all cases the title stayed open and no movement was written.
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10")), QStringLiteral("NAO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringLiteral("0"));
}

TEST_F(ContasPagarLogica, SettlementAmountsQuestionAndReversal)
{
    caixa(1);
    // The drawer holds the change it was opened with, enough for the payments paid from it.
    executar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 2000 WHERE ID = 1"));
    titulo(10, 5, QStringLiteral("DOC"), QStringLiteral("1000"));
    TFrmCtaPagarBaixasLogica l = baixas(10);
    EXPECT_EQ(l.Titulo(), QStringLiteral("Contas a Pagar - [Titulo Aberto]"));
    EXPECT_EQ(l.Destino(), 1);
    l.IniciarBaixa();
    // Opened on an open title the destination shows 1; IniciarBaixa switches it to 0, the
    // register.
    EXPECT_EQ(l.Destino(), 0);
    l.DESCONTO = QStringLiteral("10");
    l.DESPESAS_JUROS = QStringLiteral("2");
    l.DESPESAS_MULTA = QStringLiteral("5");
    l.DESPESAS_CARTORIO = QStringLiteral("3");
    l.DESPESAS_BOLETO = QStringLiteral("2");
    // On a value of 1000: a 10 % discount is 100,00 and 2 % interest is 20,00. Expenses are 20 + 5
    // + 3 + 2 = 30,00, so the amount paid is 1000 − 100 + 30 = 930,00.
    l.CalcularValoresBaixa();
    EXPECT_EQ(QStringList({l.DESCONTOVALOR, l.DESPESAS_JUROSVALOR, l.DESPESAS_TOTAL, l.VALOR_PAGO}),
              (QStringList{QStringLiteral("100,00"), QStringLiteral("20,00"), QStringLiteral("30,00"), QStringLiteral("930,00")}));
    // Paid less than the value by the discount alone: nothing is left, no remainder is offered.
    l.DESPESAS_JUROS = l.DESPESAS_MULTA = l.DESPESAS_CARTORIO = l.DESPESAS_BOLETO = QStringLiteral("0");
    // Without expenses: 1000 − 100 = 900,00.
    l.CalcularValoresBaixa();
    ASSERT_EQ(l.VALOR_PAGO, QStringLiteral("900,00"));
    // A single Yes is queued, for the settlement question; no remainder question follows.
    tela.answer(true);
    TCampoBaixaPagar foco = TCampoBaixaPagar::Nenhum;
    EXPECT_TRUE(l.Baixar(foco));
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Deseja baixar esta parcela?"),
                                    QStringLiteral("Baixa realizada com sucesso!")}));
    EXPECT_EQ(l.Titulo(), QStringLiteral("Contas a Pagar - [Titulo já foi baixado]"));
    // The discount is stored as its amount, 100, and BANCO_CAIXA records the register.
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, DESCONTOVALOR, BANCO_CAIXA FROM FIN_CTAPAGAR")),
              QStringList{QStringLiteral("SIM|900|100|CAIXA")});
    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("900"));

    // The reversal (the window shows where it was paid from), then the same payment with Yes.
    TFrmCtaPagarBaixasLogica r = baixas(10);
    EXPECT_EQ(r.Destino(), 0);
    // Answers the reversal's confirmation, the first of the two messages below.
    tela.answer(true);
    EXPECT_TRUE(r.Estornar());
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Conta a Pagar\rConfirma estorno do documento?"),
                                    QStringLiteral("Documento DOC foi reaberto.")}));
    EXPECT_EQ(r.Titulo(), QStringLiteral("Contas a Pagar - [Titulo Aberto]"));
    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("0"));
    // Paid 900 with no discount this time (the reversed settlement's 10 % is cleared and the field
    // left, then the amount typed): 100 is left and offered as a remainder.
    TFrmCtaPagarBaixasLogica s = baixas(10);
    s.IniciarBaixa();
    s.DESCONTO = QStringLiteral("0");
    // Recomputes from the cleared discount, bringing the amount back to the full 1000,00.
    s.AtualizarValoresBaixa();
    ASSERT_EQ(s.VALOR_PAGO, QStringLiteral("1000,00"));
    s.VALOR_PAGO = QStringLiteral("900");
    // The first Yes confirms the settlement and the second accepts the remainder of 1000 − 900 =
    // 100. The remainder becomes DOC-[P], due 30/08/2025.
    tela.answer(true);
    tela.answer(true);
    EXPECT_TRUE(s.Baixar(foco));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, VALOR, VALOR_SALDO, VENCIMENTO FROM FIN_CTAPAGAR"
                                    " WHERE COMPLEMENTAR = 'SIM'")),
              QStringList{QStringLiteral("DOC-[P]|100|100|30/08/2025")});
    // Clears this settlement's messages so the stale window's messages start at index 0.
    tela.clear();
    // A stale window: the title was settled meanwhile.
    TFrmCtaPagarBaixasLogica velha = baixas(10);
    // The window's copy is forced back to open, but Baixar still refuses: after the settlement and
    // remainder questions, the third message reports the title as already settled.
    velha.QUITADO = QStringLiteral("NAO");
    velha.VALOR_PAGO = QStringLiteral("900");
    tela.answer(true);
    tela.answer(false);
    EXPECT_FALSE(velha.Baixar(foco));
    EXPECT_EQ(ditos().value(2), QStringLiteral("Documento já foi baixado"));
}

} // namespace
