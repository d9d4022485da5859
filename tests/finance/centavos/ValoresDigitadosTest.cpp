// Amounts typed into every finance window that takes money (titles, settlements, cards, bank
// entries and transfers, the moves between register, safe and bank, the safe's opening): text
// that is no amount, a currency sign, a negative amount, nothing, and a fraction of a cent are
// each refused with the message of the one reader of typed amounts (or the window's own for an
// amount left empty), and nothing is stored.

#include <functional>

#include <gtest/gtest.h>

#include "finance/banco/TFormLancamentoBancarioLogica.h"
#include "finance/banco/TFormTransferenciaBancariaLogica.h"
#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"
#include "finance/cofre/TFrmAbreCofreLogica.h"
#include "finance/cofre/TfrmMovimentacaoContasLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/money/Errors.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

// %1 takes the exact text typed, as the first two kDigitados entries show.
const QString kLeitor =
    QStringLiteral("Valor \"%1\" inválido: digite apenas números, \",\" para os centavos e \".\" para os milhares.");

// One input typed by the user and the message expected for it.
struct Digitado
{
    // A UTF-8 C string, converted with fromUtf8 inside the test.
    const char* texto;
    // The message; empty: the window's own for an empty amount.
    QString mensagem;
};

// One entry per kind of refusal: a letter in place of a digit, a currency sign, a minus sign,
// empty, and three decimals. The empty entry's null message sends the test to each window's
// `vazio` instead.
const Digitado kDigitados[] = {
    {"15O,00", kLeitor.arg(QStringLiteral("15O,00"))},
    {"R$ 150,00", kLeitor.arg(QStringLiteral("R$ 150,00"))},
    {"-150", QStringLiteral("Valor \"-150\" inválido: o valor não pode ser negativo.")},
    {"", QString()},
    {"1.000,005", QStringLiteral("Valor \"1.000,005\" inválido: no máximo 2 casas decimais.")},
};

// Opens a register of 100,00 and adds a second bank account, a payable, a receivable and a card
// instalment, so every window has something to act on.
class FinancasEmCentavosDigitados : public FinancasEmCentavos
{
protected:
    void SetUp() override
    {
        FinancasEmCentavos::SetUp();
        // Sets FCaixa for the settlement and account-move windows that take it.
        abrirTurno(QStringLiteral("100,00"));
        // Account 4 gives the transfer a destination besides account 3.
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                                " NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (4, 1, 1, '0002', '777', 'RESERVA',"
                                " 0, 0, 'SIM')"));
        pagar = lancarPagar(QStringLiteral("P-1"), QStringLiteral("100,00"), 283);
        receber = lancarReceber(QStringLiteral("R-1"), QStringLiteral("100,00"), 335);
        // A card instalment of a concluded sale, as the counter writes it.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NFE_TRANSMITIDO, OPERACAO)"
                                " VALUES (123, 1, 'FATURADO', 'NAO', 'SAIDA')"));
        comVendaAberta(123, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA,"
                                    " VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, DOCUMENTO, DATA, HISTORICO)"
                                    " VALUES (1, 123, 7, 100, 1, 1, '2025-08-30', 'RECEBER', 'CREDITO', 'CARTAO CREDITO',"
                                    " 'NAO', '000123', '123/001', '2025-07-31', 'VENDA 123')"));
        });
        // MAX(CODIGO) right after the insert identifies the instalment.
        cartao = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CARTAO"));
    }

    // Everything a refused amount could have written.
    QString estado()
    {
        // Counts, sums, QUITADO lists and balances of every table a window could write, joined
        // into one row from RDB$DATABASE. Equal strings before and after mean nothing was stored.
        return valor(QStringLiteral(
            "SELECT (SELECT COUNT(*) || ':' || SUM(VALOR) || ':' || LIST(QUITADO) FROM FIN_CTAPAGAR) || '/' ||"
            " (SELECT COUNT(*) || ':' || SUM(VALOR) || ':' || LIST(QUITADO) FROM FIN_CTARECEBER) || '/' ||"
            " (SELECT COUNT(*) || ':' || LIST(QUITADO) FROM FIN_CARTAO) || '/' ||"
            " (SELECT COUNT(*) || ':' || SUM(VLR_CREDITO - VLR_DEBITO) FROM CAIXA_MOVIMENTO) || '/' ||"
            " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) || '/' || (SELECT LIST(SALDO) FROM CONTA_CORRENTE) || '/' ||"
            " (SELECT COUNT(*) FROM COFRE) || '/' || (SELECT COUNT(*) FROM COFRE_MOVIMENTO) FROM RDB$DATABASE"));
    }
    // The index of account `codigo` in a bank dialog's list.
    static int indice(const std::vector<TContaBancaria>& contas, int codigo)
    {
        // Linear scan on ID_CAIXA_BANCO; gives -1 when the account is not listed.
        for (size_t i = 0; i < contas.size(); ++i)
            if (contas[i].ID_CAIXA_BANCO == codigo)
                return static_cast<int>(i);
        return -1;
    }

    // The payable's entry saved with the amount typed: refused on the amount's field.
    bool salvarPagar(TFrmIncluirCtaPagarLogica& l, const QString& t, QString& m)
    {
        l.VALOR = t;
        const TCampoEntradaPagar r = l.Salvar();
        m = ultimaMensagem();
        // Every refused amount must be reported on the Valor field.
        EXPECT_EQ(r, TCampoEntradaPagar::Valor);
        // True only when Salvar names no field, that is, when it saved.
        return r == TCampoEntradaPagar::Nenhum;
    }
    // The receivable's settlement from the register with what `digitar` types, refused on
    // `campo`.
    bool baixarReceberDigitado(const std::function<void(TFrmCtaReceberBaixasLogica&)>& digitar, TCampoBaixa campo,
                               QString& m)
    {
        // Settles from the register opened in SetUp (FCaixa).
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, QStringLiteral("CAIXA-01"));
        EXPECT_TRUE(l.Abrir(receber));
        l.IniciarBaixa();
        // Runs after IniciarBaixa, so its values are the ones Baixar reads.
        digitar(l);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        const bool r = l.Baixar(foco);
        m = ultimaMensagem();
        // Checks which field Baixar put the focus on.
        EXPECT_EQ(foco, campo);
        return r;
    }
    // The card instalment settled into account 3 with the fee and amount received typed,
    // refused on `campo`.
    bool baixarCartaoDigitado(const QString& tarifa, const QString& recebido, TCampoBaixaCartao campo, QString& m)
    {
        TFrmBaixarCartaoLogica l(dm.DBConexao, {1, 7, QStringLiteral("CAIXA-01")});
        EXPECT_TRUE(l.Abrir(cartao));
        // PrepararBaixa runs before account 3 is chosen as CONTACAIXA.
        l.PrepararBaixa();
        l.CONTACAIXA = 3;
        TCampoBaixaCartao foco = TCampoBaixaCartao::Nenhum;
        // Fee and amount go to Baixar as raw text, so they are read inside it.
        const bool r = l.Baixar(tarifa, recebido, foco);
        m = ultimaMensagem();
        EXPECT_EQ(foco, campo);
        return r;
    }

    // Each window: its name, its message for an empty amount, and the act with the text typed,
    // which gives the message it showed (or the text it refused with) and whether it wrote.
    struct Janela
    {
        const char* nome;
        // Left empty for optional charges and fees, where empty text means none and the empty
        // input is skipped.
        QString vazio;
        std::function<bool(const QString&, QString&)> agir;
    };
    // Built fresh on each call. Each lambda captures `this` to reach the titles, FCaixa and the
    // presenter.
    QList<Janela> janelas()
    {
        // Copies the presenter's last message into the out parameter.
        const auto ultima = [this](QString& AMensagem) { AMensagem = ultimaMensagem(); };
        return {
            {"Lançar Contas a Pagar", QStringLiteral("É Obrigatorio inserir o valor!"),
             [this](const QString& t, QString& m) {
                 TFrmIncluirCtaPagarLogica l(dm.DBConexao, 1);
                 l.IdFornecedor = 5;
                 // A new payable for supplier 5 with a document, so the amount is what Salvar
                 // judges.
                 l.Novo();
                 l.DOCUMENTO = QStringLiteral("NOVO");
                 return salvarPagar(l, t, m);
             }},
            {"Editar Contas a Pagar", QStringLiteral("É Obrigatorio inserir o valor!"),
             [this](const QString& t, QString& m) {
                 TFrmIncluirCtaPagarLogica l(dm.DBConexao, 1);
                 // Edits the payable from SetUp; estado then checks its stored 100,00 is
                 // untouched.
                 EXPECT_TRUE(l.Editar(pagar));
                 return salvarPagar(l, t, m);
             }},
            {"Lançar Contas a Receber", QStringLiteral("É Obrigatorio inserir o valor!"),
             [this, ultima](const QString& t, QString& m) {
                 TFrmIncluirCtaReceberLogica l(dm.DBConexao, 1);
                 l.Novo(9);
                 l.DOCUMENTO = QStringLiteral("NOVO");
                 l.VALOR = t;
                 const TCampoEntradaReceber r = l.Salvar();
                 ultima(m);
                 EXPECT_EQ(r, TCampoEntradaReceber::Valor);
                 return r == TCampoEntradaReceber::Nenhum;
             }},
            {"Pagamento de Titulos", QStringLiteral("O valor pago está vazio. Deseja baixar este título mesmo assim?"),
             [this, ultima](const QString& t, QString& m) {
                 TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, QStringLiteral("CAIXA-01"));
                 EXPECT_TRUE(l.Abrir(pagar));
                 l.IniciarBaixa();
                 l.VALOR_PAGO = t;
                 // "Deseja baixar esta parcela?" Yes; asked about an empty amount paid, No.
                 tela.answer(true);
                 // An empty amount makes the window ask the question quoted in `vazio`. Answering
                 // No stops it, so that question is the last message.
                 if (t.isEmpty())
                     tela.answer(false);
                 TCampoBaixa foco = TCampoBaixa::Nenhum;
                 const bool r = l.Baixar(foco);
                 ultima(m);
                 EXPECT_EQ(foco, TCampoBaixa::ValorPago);
                 return r;
             }},
            {"Recebimento de Titulos", QStringLiteral("Informe o valor pago"),
             [this](const QString& t, QString& m) {
                 return baixarReceberDigitado([&t](TFrmCtaReceberBaixasLogica& l) { l.VALOR_PAGO = t; },
                                             TCampoBaixa::ValorPago, m);
             }},
            {"Multa no Recebimento", QString(),
             [this](const QString& t, QString& m) {
                 return baixarReceberDigitado(
                     [&t](TFrmCtaReceberBaixasLogica& l) {
                         l.DESPESAS_MULTA = t;
                         // A valid 100,00 paid leaves the fine as the only bad field, and Baixar
                         // must stop on Multa.
                         l.VALOR_PAGO = QStringLiteral("100,00");
                     },
                     TCampoBaixa::Multa, m);
             }},
            {"Baixa de Parcela Cartão", QStringLiteral("Informe o valor pago"),
             [this](const QString& t, QString& m) {
                 // A fee of 3,00 and 97,00 received add up to the instalment's 100,00, so only the
                 // field under test is bad.
                 return baixarCartaoDigitado(QStringLiteral("3,00"), t, TCampoBaixaCartao::ValorPago, m);
             }},
            {"Tarifa do Cartão", QString(),
             [this](const QString& t, QString& m) {
                 return baixarCartaoDigitado(t, QStringLiteral("97,00"), TCampoBaixaCartao::Tarifa, m);
             }},
            {"Baixa em Lote - Cartões", QStringLiteral("Informe o valor recebido no banco"),
             [this, ultima](const QString& t, QString& m) {
                 TFrmBaixarCartaoLoteLogica l(dm.DBConexao, 1);
                 l.FQuantidade = 1;
                 l.FValorBruto = Currency(100);
                 l.FValorLiquido = Currency(100);
                 // Count and totals are set for one instalment of 100,00 before CarregarDados.
                 l.CarregarDados();
                 l.Conta = 3;
                 TCampoLoteCartao foco = TCampoLoteCartao::Nenhum;
                 // The amount received in the bank reaches Confirmar as text.
                 const bool r = l.Confirmar(t, foco);
                 ultima(m);
                 EXPECT_EQ(foco, TCampoLoteCartao::ValorBanco);
                 return r;
             }},
            {"Lançamento Bancário", QStringLiteral("Informe o valor da movimentação."),
             [this, ultima](const QString& t, QString& m) {
                 TFormLancamentoBancarioLogica l(dm.DBConexao, 1, 7);
                 l.NovoLancamento();
                 // NovoLancamento and Mostrar fill the list that indice searches.
                 l.Mostrar();
                 l.Conta = indice(l.Contas(), 3);
                 l.Historico = QStringLiteral("DEPOSITO");
                 l.Valor = t;
                 const bool r = l.SalvarLancamento();
                 ultima(m);
                 return r;
             }},
            {"Transferência Bancária", QStringLiteral("Informe o valor da transferência."),
             [this, ultima](const QString& t, QString& m) {
                 TFormTransferenciaBancariaLogica l(dm.DBConexao, 1, 7);
                 l.Mostrar();
                 l.Origem = indice(l.Contas(), 3);
                 // Moves from account 3 to account 4, both created in SetUp.
                 l.Destino = indice(l.Contas(), 4);
                 l.Historico = QStringLiteral("RESERVA");
                 l.Valor = t;
                 const bool r = l.ExecutarTransferencia();
                 ultima(m);
                 return r;
             }},
            {"Movimentação entre Contas", QStringLiteral("Informe o valor da movimentação!"),
             [this](const QString& t, QString& m) {
                 TfrmMovimentacaoContasLogica l(dm.DBConexao);
                 l.FTipoOrigem = TTipoOrigem::toCaixa;
                 l.FIdOrigem = FCaixa;
                 l.FIdEmpresa = 1;
                 l.FIdUsuario = 7;
                 l.CarregarOrigem();
                 // CarregarOrigem and CarregarDestinos must run before FListaDestinos is searched.
                 l.CarregarDestinos();
                 int destino = -1;
                 // Keeps the last bank destination found, or -1 when there is none, which
                 // EXPECT_GE flags.
                 for (int i = 0; i < l.FListaDestinos.size(); ++i)
                     if (l.FListaDestinos.at(i).TipoDestino == TTipoOrigem::toBanco)
                         destino = i;
                 EXPECT_GE(destino, 0);
                 // The typed text is the entry's first member; the others are fixed.
                 const TfrmMovimentacaoContasLogica::TEntrada e{t, QStringLiteral("DINHEIRO"), destino, QStringLiteral("D1"),
                                                                 QDate(2025, 7, 31), true};
                 try {
                     // As the dialog does: the checks, then the move.
                     l.ValidarMovimentacao(e);
                     l.ExecutarMovimentacao(e);
                     return true;
                 } catch (const PlatformError& erro) {
                     m = erro.mensagem();
                     return false;
                 }
             }},
            {"Abertura do Cofre", QStringLiteral("Informe o valor de abertura do cofre (0,00 para abrir o cofre vazio)."),
             [this](const QString& t, QString& m) {
                 TFrmAbreCofreLogica l(dm.DBConexao, 1, QStringLiteral("CAIXA-01"));
                 // The operator must load before Concluir.
                 EXPECT_TRUE(l.CarregarOperador(7, nullptr));
                 const TFrmAbreCofreLogica::TResultado r = l.Concluir(QStringLiteral("SEGREDO"), t);
                 // Message, focus and outcome come back in TResultado instead of through the
                 // presenter.
                 m = r.Mensagem;
                 EXPECT_EQ(r.Foco, TFrmAbreCofreLogica::TCampo::Valor);
                 return r.Aberto;
             }},
        };
    }

    int pagar = 0;
    int receber = 0;
    int cartao = 0;
};

TEST_F(FinancasEmCentavosDigitados, EachWindowRefusesWithTheMessageAndStoresNothing)
{
    // A single snapshot: any window and input that still wrote something fails at that pair.
    const QString antes = estado();
    for (const Janela& j : janelas()) {
        for (const Digitado& d : kDigitados) {
            const QString texto = QString::fromUtf8(d.texto);
            // An empty charge or fee is none: only the amounts each window requires refuse it.
            if (texto.isEmpty() && j.vazio.isEmpty())
                continue;
            // Labels each failure with the window and the text typed.
            SCOPED_TRACE(QStringLiteral("%1 / \"%2\"").arg(QString::fromUtf8(j.nome), texto).toStdString());
            // Clears the presenter so ultimaMensagem reflects only this attempt and no earlier
            // answer is left queued.
            tela.clear();
            QString mensagem;
            EXPECT_FALSE(j.agir(texto, mensagem));
            // The empty input expects the window's own text; every other input expects the
            // reader's message.
            EXPECT_EQ(mensagem, texto.isEmpty() ? j.vazio : d.mensagem);
            EXPECT_EQ(estado(), antes);
        }
    }
}

// What the reader takes is what is stored: the same windows with amounts a person types.
TEST_F(FinancasEmCentavosDigitados, ReadableAmountsAreStoredAsTyped)
{
    // "1.234,50" is stored as 1234,50, the dot read as thousands.
    TFrmIncluirCtaReceberLogica r(dm.DBConexao, 1);
    r.Novo(9);
    r.DOCUMENTO = QStringLiteral("R-2");
    r.VALOR = QStringLiteral("1.234,50");
    r.ID_PLANO_CONTA = QStringLiteral("205");
    ASSERT_EQ(r.Salvar(), TCampoEntradaReceber::Nenhum);
    TFrmIncluirCtaPagarLogica p(dm.DBConexao, 1);
    ASSERT_TRUE(p.Editar(pagar));
    // Here the dot is read as the decimal point: stored as 99.5000.
    p.VALOR = QStringLiteral("99.5");
    ASSERT_EQ(p.Salvar(), TCampoEntradaPagar::Nenhum);
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE DOCUMENTO = 'R-2'")),
              Currency::fromText(u"1234,50"));
    // VALOR_SALDO follows VALOR on this edit, both becoming 99.5000.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR || '|' || VALOR_SALDO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", pagar}}),
              QStringLiteral("99.5000|99.5000"));
}

} // namespace
