/*
 * Drives the finance windows' logic objects the way the program does, on top of the register
 * fixture. SetUp seeds the rows the helpers refer to by number. abrirTurno opens the register and
 * leaves its ID in FCaixa, which the settlement and reversal windows then receive. The lancar
 * helpers save a title and read back its CODIGO. The baixar helpers fill the settlement fields,
 * queue the presenter's answers in the order the window asks, and call Baixar.
 */
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

#include "core/ValorDigitado.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/money/Clock.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"

namespace {

// The terminal name passed to every settlement and reversal window built here.
const QString kTerminal = QStringLiteral("CAIXA-01");

// What the settlement leaves of the title, by the fields as typed: the value less what was paid
// of it (its charges first) and the discount.
Currency resto(const TFrmBaixaTituloLogica& l)
{
    // Each typed field goes through ValorDigitado::Valor, and only Saldo is kept from the result.
    // Example: VALOR 100,00 and VALOR_PAGO 60,00, with no discount or charges, gives 40,00, so the
    // baixar helpers queue the complementary answer.
    return TCalculoBaixa::Resto(ValorDigitado::Valor(l.VALOR), ValorDigitado::Valor(l.VALOR_PAGO),
                                ValorDigitado::Valor(l.DESCONTOVALOR), ValorDigitado::Valor(l.DESPESAS_TOTAL))
        .Saldo;
}

// Shared by the payable and receivable windows, since it only touches members both have. Discount
// and charges are set before CalcularValoresBaixa so the computation sees them, and `pago` comes
// last so it replaces the computed amount.
template <class L>
void preencher(L& l, const FinancasEmCentavos::Baixa& b)
{
    l.DATA_PAGTO = b.data;
    // An empty contaBanco leaves the window's default destination. Otherwise destination 1 is
    // chosen before the account is typed.
    if (!b.contaBanco.isEmpty()) {
        l.ConfigurarDestino(1);
        l.CONTA_CREDITO = b.contaBanco;
    }
    l.DESCONTO = b.desconto;
    l.DESPESAS_JUROS = b.juros;
    l.DESPESAS_MULTA = b.multa;
    l.DESPESAS_CARTORIO = b.cartorio;
    l.DESPESAS_BOLETO = b.boleto;
    if (b.calcular)
        l.CalcularValoresBaixa();
    // The check is isNull, not isEmpty: a default `pago` leaves the window's amount alone, while
    // an explicit empty string still overwrites it.
    if (!b.pago.isNull())
        l.VALOR_PAGO = b.pago;
}

} // namespace

// Account 3 is abrirTurno's origin, supplier 5 is lancarPagar's and customer 9 is lancarReceber's.
void FinancasEmCentavos::SetUp()
{
    CaixaTeste::SetUp();
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, CTA_CORRENTE_DIG,"
                            " NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (3, 1, 341, '0001', '12345', '6', 'LOJA',"
                            " 2000, 2000, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, EMPRESA, NOME, ATIVO) VALUES (5, 1, 'ATACADO', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES (9, 1, 'MARIA', 'SIM')"));
    // The company's entries for a settlement's charges, as a new company gets them
    // ("Configurações da Empresa", "Plano de Contas Padrão").
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_RECEBJUROS = 335,"
                            " PLA_CONTAS_RECEBEMULTA = 333, PLA_CONTAS_DESC_RECEBIDO = 334, PLA_CONTAS_PGTOJUROS = 330,"
                            " PLA_CONTAS_PGTOMULTA = 377, PLA_CONTAS_DESC_CONCEDIDO = 331 WHERE EMPRESA = 1"));
}

// Follows the dialog's order: AoCriar, AoExibir, type, origin and amount, then AbrirCaixa. FCaixa
// takes whatever IDCaixa() gives, even after a failed expectation.
int FinancasEmCentavos::abrirTurno(const QString& saldo)
{
    TfrmAberturaCaixaLogica l(dm);
    l.AoCriar();
    EXPECT_TRUE(l.AoExibir()) << ultimaMensagem().toStdString();
    l.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Banco);
    l.OrigemID = 3;
    l.SaldoInicialTexto = saldo;
    tela.answer(true);
    EXPECT_TRUE(l.AbrirCaixa()) << ultimaMensagem().toStdString();
    FCaixa = l.IDCaixa();
    return FCaixa;
}

// MAX(CODIGO) is the new title only if nothing else was inserted in between. A failed save returns
// the previous maximum.
int FinancasEmCentavos::lancarPagar(const QString& documento, const QString& valor, int conta)
{
    TFrmIncluirCtaPagarLogica l(dm.DBConexao, 1);
    l.IdFornecedor = 5;
    l.Novo();
    l.DOCUMENTO = documento;
    l.VALOR = valor;
    l.ID_PLANO_CONTA = QString::number(conta);
    EXPECT_EQ(l.Salvar(), TCampoEntradaPagar::Nenhum) << ultimaMensagem().toStdString();
    return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CTAPAGAR"));
}

// Same flow as lancarPagar, but the customer is passed to Novo instead of being set beforehand.
int FinancasEmCentavos::lancarReceber(const QString& documento, const QString& valor, int conta)
{
    TFrmIncluirCtaReceberLogica l(dm.DBConexao, 1);
    l.Novo(9);
    l.DOCUMENTO = documento;
    l.VALOR = valor;
    l.ID_PLANO_CONTA = QString::number(conta);
    EXPECT_EQ(l.Salvar(), TCampoEntradaReceber::Nenhum) << ultimaMensagem().toStdString();
    return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CTARECEBER"));
}

namespace {

// A payment is typed on its day or later (its date lies between the issue and today): the clock
// is at the payment date while the window settles, and back afterwards.
class DiaDoPagamento
{
public:
    // Only moves the clock forward and keeps the time of day. Example: at 2025-07-01 09:00, a
    // payment on 2025-07-10 sets 2025-07-10 09:00. An invalid or earlier date leaves the clock as
    // it is.
    DiaDoPagamento(ScopedClock& ARelogio, const QDate& AData) : FRelogio(ARelogio), FAntes(ARelogio.now())
    {
        if (AData.isValid() && AData > FAntes.date())
            FRelogio.set(QDateTime(AData, FAntes.time()));
    }
    // Restores the saved instant whether or not the clock moved.
    ~DiaDoPagamento() { FRelogio.set(FAntes); }

private:
    // The clock must outlive this guard.
    ScopedClock& FRelogio;
    QDateTime FAntes;
};

} // namespace

bool FinancasEmCentavos::baixarPagar(int codigo, const Baixa& b)
{
    // Declared first so the payment day holds throughout Baixar and reverts on return.
    const DiaDoPagamento dia(relogio, b.data);
    TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
    EXPECT_TRUE(l.Abrir(codigo));
    l.IniciarBaixa();
    preencher(l, b);
    // "Deseja baixar esta parcela?", then the complementary question when something is left.
    tela.answer(true);
    // Queued only in the case the window asks it: something paid and something left.
    if (ValorDigitado::Valor(l.VALOR_PAGO) > Currency() && resto(l) > Currency())
        tela.answer(b.complementar);
    // Baixar takes the focus field by reference; its value is not examined here.
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    return l.Baixar(foco);
}

// Unlike baixarPagar, no confirmation answer is queued ahead of the complementary one, and
// NomeCliente is set before preencher.
bool FinancasEmCentavos::baixarReceber(int codigo, const Baixa& b)
{
    const DiaDoPagamento dia(relogio, b.data);
    TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
    EXPECT_TRUE(l.Abrir(codigo));
    l.IniciarBaixa();
    l.NomeCliente = QStringLiteral("MARIA");
    preencher(l, b);
    if (ValorDigitado::Valor(l.VALOR_PAGO) > Currency() && resto(l) > Currency())
        tela.answer(b.complementar);
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    return l.Baixar(foco);
}

// Without a clock guard, the reversal runs at the clock's current time.
bool FinancasEmCentavos::estornarReceber(int codigo)
{
    TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, FCaixa, kTerminal);
    EXPECT_TRUE(l.Abrir(codigo));
    tela.answer(true);
    return l.Estornar();
}

// `tabela` is spliced into the SQL, so it must name a table with ID_TITULO_ORIGEM. COALESCE turns
// no match into 0.
int FinancasEmCentavos::complementarDe(const QString& tabela, int codigo)
{
    return valorInteiro(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM %1 WHERE ID_TITULO_ORIGEM = :C").arg(tabela),
                        {{"C", codigo}});
}
