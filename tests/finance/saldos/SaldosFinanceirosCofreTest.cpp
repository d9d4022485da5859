// The safe's money on one database, through the paths the shop takes: the safe opened by its
// dialog, a register's float taken and its closing conferred, moves to the bank and back, another
// float. After every step the counter's opening check, the safe window and the moves dialog show
// one balance, the one the hand-kept sum of the steps gives and the safe's money movements add up
// to. And the safe's withdrawal and supply totals mean at the back office what they mean at the
// counter.

#include <functional>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "finance/cofre/TFrmAbreCofreLogica.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TfrmMovimentacaoContasLogica.h"
#include "platform/money/Format.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"

namespace {

class SaldosFinanceirosCofre : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        // Account 3 of company 1 holding 2000, its balance rule's start included.
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA,"
                                " SALDOINICIAL, SALDO, ATIVO) VALUES (3, 1, 341, '0001', '12345', 'LOJA', 2000, 2000, 'SIM')"));
    }

    // The safe dialog: operator 7 and its password, the amount typed.
    int abrirCofre(const QString& valor)
    {
        TFrmAbreCofreLogica dialogo(dm.DBConexao, 1, QStringLiteral("CAIXA-01"));
        EXPECT_TRUE(dialogo.CarregarOperador(7, nullptr));
        const auto r = dialogo.Concluir(QStringLiteral("SEGREDO"), valor);
        EXPECT_TRUE(r.Aberto) << r.Mensagem.toStdString();
        return r.Cofre;
    }

    // The counter's opening check as the operator meets it: the float asked above everything the
    // safe could hold is refused with the safe's available money in the message.
    Currency saldoNoBalcao(int cofre)
    {
        TfrmAberturaCaixaLogica logica(dm);
        logica.AoCriar();
        logica.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Cofre);
        logica.OrigemID = cofre;
        logica.SaldoInicialTexto = QStringLiteral("9.999.999,00");
        EXPECT_FALSE(logica.ValidarSaldoOrigem());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Saldo Disponível: R\\$ ([-0-9.,]+)")).match(ultimaMensagem());
        EXPECT_TRUE(m.hasMatch()) << ultimaMensagem().toStdString();
        return Currency::fromText(m.captured(1));
    }
    // "Saldo" of the safe window after its refresh.
    Currency saldoNaJanela()
    {
        TFrmCofreLogica janela(dm.DBConexao, 1, 7, QStringLiteral("ANA"), QStringLiteral("CAIXA-01"));
        janela.AtualizarBotoesCofre();
        janela.AtualizarCofre();
        return janela.Saldo();
    }
    // "Saldo Atual" of the moves dialog opened on the safe.
    Currency saldoNoDialogo(int cofre)
    {
        TfrmMovimentacaoContasLogica dialogo(dm.DBConexao);
        dialogo.FTipoOrigem = TTipoOrigem::toCofre;
        dialogo.FIdOrigem = cofre;
        dialogo.FIdEmpresa = 1;
        dialogo.FIdUsuario = 7;
        dialogo.CarregarOrigem();
        EXPECT_EQ(dialogo.RotuloSaldo, QStringLiteral("Saldo Atual: R$ ") + FormatFloat(u"#,##0.00", dialogo.FSaldoAtual));
        return dialogo.FSaldoAtual;
    }
    // The safe's money movements added up.
    Currency somaDosMovimentos(int cofre)
    {
        return valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VL_CREDITO), 0) - COALESCE(SUM(VL_DEBITO), 0)"
                                            " FROM COFRE_MOVIMENTO WHERE ID_COFRE = :C AND CONFERIDO = 'SIM'"
                                            " AND ESPECIE = 'DINHEIRO'"),
                             {{"C", cofre}});
    }
    // The three readers and the movements, against what the steps so far leave.
    void conferir(const char* passo, int cofre, Currency esperado)
    {
        SCOPED_TRACE(passo);
        EXPECT_EQ(saldoNoBalcao(cofre), esperado);
        EXPECT_EQ(saldoNaJanela(), esperado);
        EXPECT_EQ(saldoNoDialogo(cofre), esperado);
        EXPECT_EQ(somaDosMovimentos(cofre), esperado);
    }

    // The counter's "Abrir Caixa" with a float from the safe; the confirmation answered Yes when
    // it is asked (a refused float never asks).
    bool abrirCaixa(int cofre, const QString& valor, bool pergunta = true)
    {
        TfrmAberturaCaixaLogica logica(dm);
        logica.AoCriar();
        logica.AoExibir();
        logica.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Cofre);
        logica.OrigemID = cofre;
        logica.SaldoInicialTexto = valor;
        if (pergunta)
            tela.answer(true);
        return logica.AbrirCaixa();
    }
    // One move of the dialog opened on the safe, to or from account 3.
    void moverComBanco(int cofre, bool paraOBanco, const QString& valor, const QString& documento)
    {
        TfrmMovimentacaoContasLogica dialogo(dm.DBConexao);
        dialogo.FTipoOrigem = TTipoOrigem::toCofre;
        dialogo.FIdOrigem = cofre;
        dialogo.FIdEmpresa = 1;
        dialogo.FIdUsuario = 7;
        dialogo.CarregarOrigem();
        dialogo.CarregarDestinos();
        int indice = -1;
        for (int i = 0; i < dialogo.FListaDestinos.size(); ++i)
            if (dialogo.FListaDestinos.at(i).TipoDestino == TTipoOrigem::toBanco)
                indice = i;
        ASSERT_GE(indice, 0);
        TfrmMovimentacaoContasLogica::TEntrada e;
        e.Valor = valor;
        e.Especie = QStringLiteral("DINHEIRO");
        e.IndiceDestino = indice;
        e.Documento = documento;
        e.Data = QDate(2025, 7, 31);
        e.Sangria = paraOBanco;
        dialogo.ValidarMovimentacao(e);
        dialogo.ExecutarMovimentacao(e);
    }
};

TEST_F(SaldosFinanceirosCofre, TheCounterTheSafeWindowAndTheMovesDialogShowOneBalanceAfterEveryStep)
{
    const int cofre = abrirCofre(QStringLiteral("1.000,00"));
    Currency saldo(1000);
    conferir("cofre aberto", cofre, saldo);

    // The float of the first register.
    ASSERT_TRUE(abrirCaixa(cofre, QStringLiteral("200,00"))) << ultimaMensagem().toStdString();
    const int primeiro = valorInteiro(QStringLiteral("SELECT ID FROM CAIXA WHERE STATUS = 'ABERTO'"));
    saldo -= Currency(200);
    conferir("troco do primeiro caixa", cofre, saldo);

    // Its day: 350 in cash and 120 by credit card, as the payment posting writes them; closed.
    movimento(primeiro, "A VISTA", "DINHEIRO", "CREDITO", "350");
    movimento(primeiro, "CARTÃO CRÉDITO", "C-CREDITO", "CREDITO", "120");
    fecharCaixa();
    conferir("caixa fechado, à espera da conferência", cofre, saldo);

    // The conference: the money and the card declared are counted as declared; only the money
    // enters the safe's balance, the card row is shown and kept apart.
    {
        TFrmCofreLogica janela(dm.DBConexao, 1, 7, QStringLiteral("ANA"), QStringLiteral("CAIXA-01"));
        janela.AtualizarBotoesCofre();
        janela.AtualizarCofre();
        ASSERT_EQ(janela.QryCaixaFechado().rowCount(), 1);
        ASSERT_TRUE(janela.ConferirCaixa(0)) << ultimaMensagem().toStdString();
        TModeloConferencia& contagem = janela.QryConfereCofre();
        const int cContado = contagem.columnIndex(QStringLiteral("VL_CREDITO"));
        QStringList especies;
        Currency dinheiro;
        for (int i = 0; i < contagem.rowCount(); ++i) {
            especies << contagem.field(i, QStringLiteral("ESPECIE")).asString();
            const Currency declarado = contagem.field(i, QStringLiteral("VALOR_CAIXA")).asCurrency();
            if (especies.last() == u"DINHEIRO")
                dinheiro = declarado;
            ASSERT_TRUE(contagem.setData(contagem.index(i, cContado), FormatFloat(u"#,##0.00", declarado)));
        }
        EXPECT_EQ(especies, (QStringList{QStringLiteral("DINHEIRO"), QStringLiteral("CARTAO")}));
        EXPECT_GT(dinheiro, Currency(0));
        tela.answer(true);
        ASSERT_TRUE(janela.ConfirmarConferencia()) << ultimaMensagem().toStdString();
        saldo += dinheiro;
    }
    conferir("conferência confirmada", cofre, saldo);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VL_CREDITO, CONFERIDO FROM COFRE_MOVIMENTO"
                                    " WHERE TIPO_MOVIMENTO = 'CONFERENCIA' AND ESPECIE <> 'DINHEIRO'")),
              QStringList{QStringLiteral("CARTAO|120|SIM")});

    moverComBanco(cofre, true, QStringLiteral("500,00"), QStringLiteral("DEP-1"));
    saldo -= Currency(500);
    conferir("depósito no banco", cofre, saldo);

    moverComBanco(cofre, false, QStringLiteral("100,00"), QStringLiteral("SAQ-1"));
    saldo += Currency(100);
    conferir("retirada do banco", cofre, saldo);

    // Another float: a cent above what the safe holds is refused, 50 less is taken.
    EXPECT_FALSE(abrirCaixa(cofre, FormatFloat(u"#,##0.00", saldo + Currency::fromText(QStringLiteral("0,01"))), false));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Falta: R$ 0,01"))) << ultimaMensagem().toStdString();
    ASSERT_TRUE(abrirCaixa(cofre, FormatFloat(u"#,##0.00", saldo - Currency(50)))) << ultimaMensagem().toStdString();
    saldo = Currency(50);
    conferir("troco do segundo caixa", cofre, saldo);

    // The closing carries the 50 into a new safe, whose readers start from it.
    {
        TFrmCofreLogica janela(dm.DBConexao, 1, 7, QStringLiteral("ANA"), QStringLiteral("CAIXA-01"));
        janela.AtualizarBotoesCofre();
        janela.AtualizarCofre();
        tela.answer(true);
        ASSERT_TRUE(janela.FecharCofre()) << ultimaMensagem().toStdString();
    }
    const int novo = valorInteiro(QStringLiteral("SELECT CODIGO FROM COFRE WHERE STATUS = 'ABERTO'"));
    ASSERT_NE(novo, cofre);
    conferir("saldo transportado", novo, saldo);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = :C"), {{"C", cofre}}),
              QStringList{QStringLiteral("50")});

    // The bank took the deposit and gave the withdrawal, by its balance rule as well.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO, SALDOINICIAL + (SELECT SUM(VLR_CREDITO - VLR_DEBITO)"
                                    " FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 3) FROM CONTA_CORRENTE")),
              QStringList{QStringLiteral("2400|2400")});
}

// TOTAL_SANGRIAS is the money registers' withdrawals brought into the safe and TOTAL_SUPRIMENTOS
// the money the safe gave registers, whether the counter or the moves dialog wrote them; a move
// between the safe and the bank is neither.
TEST_F(SaldosFinanceirosCofre, WithdrawalsAndSuppliesMeanTheSameAtTheCounterAndInTheMovesDialog)
{
    const int cofre = abrirCofre(QStringLiteral("1.000,00"));
    ASSERT_TRUE(abrirCaixa(cofre, QStringLiteral("100,00")));
    const int caixa = valorInteiro(QStringLiteral("SELECT ID FROM CAIXA WHERE STATUS = 'ABERTO'"));
    movimento(caixa, "A VISTA", "DINHEIRO", "CREDITO", "300");
    const QString totais = QStringLiteral("SELECT TOTAL_SANGRIAS, QTD_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SUPRIMENTOS"
                                          " FROM COFRE WHERE CODIGO = :C");

    auto noBalcao = [&](TMovimentoCaixaLogica::TOperacao operacao, const QString& valor) {
        TMovimentoCaixaLogica logica(dm, operacao);
        logica.AoCriar();
        ASSERT_TRUE(logica.CarregarOperador());
        logica.CaixaBancoID = cofre;
        logica.ValorTexto = valor;
        logica.Senha = QStringLiteral("SEGREDO");
        ASSERT_TRUE(logica.Concluir()) << ultimaMensagem().toStdString();
    };
    auto noDialogo = [&](TTipoOrigem origem, int id, bool sangria, TTipoOrigem destino, const QString& valor) {
        TfrmMovimentacaoContasLogica dialogo(dm.DBConexao);
        dialogo.FTipoOrigem = origem;
        dialogo.FIdOrigem = id;
        dialogo.FIdEmpresa = 1;
        dialogo.FIdUsuario = 7;
        dialogo.CarregarOrigem();
        dialogo.CarregarDestinos();
        int indice = -1;
        for (int i = 0; i < dialogo.FListaDestinos.size(); ++i)
            if (dialogo.FListaDestinos.at(i).TipoDestino == destino)
                indice = i;
        ASSERT_GE(indice, 0);
        dialogo.ExecutarMovimentacao({valor, QStringLiteral("DINHEIRO"), indice, QStringLiteral("DOC"), QDate(2025, 7, 31),
                                      sangria});
    };

    const struct
    {
        const char* passo;
        std::function<void()> acao;
        const char* totais;
        const char* saldo;
    } passos[] = {
        {"sangria de 80 no balcão", [&] { noBalcao(TMovimentoCaixaLogica::TOperacao::Sangria, QStringLiteral("80,00")); },
         "80|1|0|0", "980"},
        {"sangria de 50 do caixa pelo diálogo",
         [&] { noDialogo(TTipoOrigem::toCaixa, caixa, true, TTipoOrigem::toCofre, QStringLiteral("50,00")); }, "130|2|0|0",
         "1030"},
        {"depósito de 40 do cofre no banco",
         [&] { noDialogo(TTipoOrigem::toCofre, cofre, true, TTipoOrigem::toBanco, QStringLiteral("40,00")); }, "130|2|0|0",
         "990"},
        {"suprimento de 30 no balcão",
         [&] { noBalcao(TMovimentoCaixaLogica::TOperacao::Suprimento, QStringLiteral("30,00")); }, "130|2|30|1", "960"},
        {"suprimento de 20 do cofre ao caixa pelo diálogo",
         [&] { noDialogo(TTipoOrigem::toCofre, cofre, true, TTipoOrigem::toCaixa, QStringLiteral("20,00")); }, "130|2|50|2",
         "940"},
        {"retirada de 10 do banco para o cofre",
         [&] { noDialogo(TTipoOrigem::toCofre, cofre, false, TTipoOrigem::toBanco, QStringLiteral("10,00")); }, "130|2|50|2",
         "950"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.passo);
        p.acao();
        EXPECT_EQ(linhas(totais, {{"C", cofre}}), QStringList{QString::fromLatin1(p.totais)});
        EXPECT_EQ(saldoNaJanela(), Currency::fromText(QString::fromLatin1(p.saldo)));
    }
}

} // namespace
