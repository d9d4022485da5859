/*
 * Holds one title's row as editable texts and turns them into what the settlement needs. Abrir
 * runs the subclass's query by code and company and formats amounts and rates into texts. It keeps
 * the shown value and paid state in FLido, keeps the calculation inputs and the plan entry as
 * baselines, and then lets the subclass read its own columns. While the user edits,
 * AtualizarValoresBaixa compares the five inputs with that baseline to decide whether the paid
 * amount is recomputed or kept. Before posting, valoresDigitadosLidos, dataPagamentoValida and
 * valoresDaBaixa each stop at the first refusal and name the field to focus; edicao and operacao
 * then package the texts with the session's company, user, register and terminal.
 */
#include "finance/baixa/TFrmBaixaTituloLogica.h"

#include "core/ValorDigitado.h"
#include "finance/baixa/TCalculoBaixa.h"
#include "finance/baixa/TCamposTitulo.h"
#include "finance/banco/TContasBancarias.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "core/TSistemaMensagens.h"
#include "platform/money/Clock.h"

namespace {

// Amounts show two decimals, or up to four when the computation left them.
QString texto(const std::optional<Currency>& AValor)
{
    // An empty optional gives an empty text, so a NULL column or an uncomputed amount shows blank
    // rather than 0.
    if (!AValor)
        return QString();
    QString t = AValor->toText(4, false);
    // Trailing zeros are dropped only while more than two digits follow the comma: "12,3400"
    // becomes "12,34", while "12,3450" stops at "12,345".
    while (t.endsWith(u'0') && t.indexOf(u',') < t.size() - 3)
        t.chop(1);
    return t;
}

// Rates keep four decimals as stored.
QString textoTaxa(const std::optional<Currency>& AValor)
{
    if (!AValor)
        return QString();
    QString t = AValor->toText(4, false);
    // Trailing zeros and then the comma itself are dropped: "2,5000" becomes "2,5" and "3,0000"
    // becomes "3".
    while (t.contains(u',') && (t.endsWith(u'0') || t.endsWith(u',')))
        t.chop(1);
    return t;
}

QString valorCampo(const Query& q, const char* ANome)
{
    // A NULL column stays empty instead of showing a zero amount.
    const Field f = q.field(QString::fromLatin1(ANome));
    return f.isNull() ? QString() : texto(f.asCurrency());
}

} // namespace

TFrmBaixaTituloLogica::TFrmBaixaTituloLogica(Connection& AConexao, std::unique_ptr<TBaixaTitulo> ABaixa,
                                             QString ASqlAbrir, int AEmpresa, int AUsuario, int ACaixa,
                                             const QString& ATerminal)
    : FConexao(AConexao), FEmpresa(AEmpresa), FUsuario(AUsuario), FCaixa(ACaixa), FTerminal(ATerminal),
      FBaixa(std::move(ABaixa)), FSqlAbrir(std::move(ASqlAbrir))
{
}

std::optional<Currency> TFrmBaixaTituloLogica::moeda(const QString& ATexto)
{
    // Blank or whitespace-only text is no value, which is distinct from a typed 0; callers choose
    // value_or(0) where they need a number.
    if (ATexto.trimmed().isEmpty())
        return std::nullopt;
    return ValorDigitado::Valor(ATexto);
}

std::optional<int> TFrmBaixaTituloLogica::inteiro(const QString& ATexto)
{
    bool ok = false;
    // Any text toInt rejects, empty included, gives nullopt, so an unset account or plan code
    // reads as absent.
    const int v = ATexto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool TFrmBaixaTituloLogica::Abrir(int ACodigo)
{
    // Binding EMPRESA means a code that belongs to another company reads as not found.
    Query q(FConexao, FSqlAbrir);
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    // On a missing row every field, CODIGO included, keeps what it held, so a failed reread leaves
    // the current title untouched.
    if (q.eof())
        return false;
    CODIGO = ACodigo;
    DATA = DataDoCampo(q.field(QStringLiteral("DATA")));
    VENCIMENTO = DataDoCampo(q.field(QStringLiteral("VENCIMENTO")));
    DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    NOSSONUMERO = q.field(QStringLiteral("NOSSONUMERO")).asString();
    // The value the title is settled at: an older row's fraction of a cent is not shown, and the
    // cents go where its sale's or purchase's titles keep their total.
    const Currency mostrado =
        TBaixaTitulo::ValorMostrado(FConexao, tabela(), ACodigo, q.field(QStringLiteral("VALOR")).asCurrency());
    // A NULL VALOR stays empty even though ValorMostrado was computed from it.
    VALOR = q.field(QStringLiteral("VALOR")).isNull() ? QString() : texto(mostrado);
    ID_PLANO_CONTA = q.field(QStringLiteral("ID_PLANO_CONTA")).asString();
    // The rates go through moeda and textoTaxa so they show in the same trimmed form that a
    // recomputation writes.
    DESCONTO = textoTaxa(moeda(q.field(QStringLiteral("DESCONTO")).asString()));
    DESCONTOVALOR = valorCampo(q, "DESCONTOVALOR");
    DESPESAS_JUROS = textoTaxa(moeda(q.field(QStringLiteral("DESPESAS_JUROS")).asString()));
    DESPESAS_JUROSVALOR = valorCampo(q, "DESPESAS_JUROSVALOR");
    DESPESAS_MULTA = valorCampo(q, "DESPESAS_MULTA");
    DESPESAS_CARTORIO = valorCampo(q, "DESPESAS_CARTORIO");
    DESPESAS_BOLETO = valorCampo(q, "DESPESAS_BOLETO");
    DESPESAS_TOTAL = valorCampo(q, "DESPESAS_TOTAL");
    DATA_PAGTO = DataDoCampo(q.field(QStringLiteral("DATA_PAGTO")));
    VALOR_PAGO = valorCampo(q, "VALOR_PAGO");
    HISTORICO = q.field(QStringLiteral("HISTORICO")).asString();
    OBSERVACAO = q.field(QStringLiteral("OBSERVACAO")).asString();
    BANCO_CAIXA = q.field(QStringLiteral("BANCO_CAIXA")).asString().trimmed();
    CONTA_CREDITO = q.field(QStringLiteral("CONTA_CREDITO")).asString();
    QUITADO = q.field(QStringLiteral("QUITADO")).asString().trimmed();
    // The settlement compares the figure shown here with the one it computes under the lock.
    FLido = TTituloLido{mostrado, QUITADO};
    // The subclass reads its columns after the shared fields are set, and the baselines below are
    // taken after it, so they see anything it sets.
    lerTitulo(q);
    // With the inputs as read as the baseline, a first AtualizarValoresBaixa with nothing changed
    // keeps the stored paid amount instead of recomputing it.
    FEntradasCalculadas = entradasCalculo();
    // Kept so valoresDaBaixa checks only an entry the user has changed.
    FContaLida = inteiro(ID_PLANO_CONTA);
    return true;
}

void TFrmBaixaTituloLogica::relerTitulo()
{
    // If the title is no longer found, the fields stay as they were and FRelido stays false.
    if (!Abrir(CODIGO))
        return;
    FRelido = true;
    // Only an open title (empty QUITADO or "NAO") goes back into settlement mode; a title now
    // settled is shown as read.
    if (QUITADO.isEmpty() || QUITADO == u"NAO")
        IniciarBaixa();
}

QString TFrmBaixaTituloLogica::MensagemRelido(const QString& AMotivo) const
{
    // This is the same open test as in relerTitulo, so the F4 hint appears exactly when the
    // settlement was started again.
    const bool aberto = QUITADO.isEmpty() || QUITADO == u"NAO";
    return AMotivo + QStringLiteral("\r\nNada foi baixado. A janela mostra o título como está agora") +
           (aberto ? QStringLiteral(": confira os valores e tecle F4 para baixá-lo.") : QStringLiteral("."));
}

void TFrmBaixaTituloLogica::IniciarBaixa()
{
    // CONTA_CREDITO is left as read; edicao ignores it unless BANCO_CAIXA becomes "BANCO".
    BANCO_CAIXA = QStringLiteral("CAIXA");
    DATA_PAGTO = Clock::today();
}

QString TFrmBaixaTituloLogica::DadosConta(int AConta) const
{
    return ContasBancarias::DadosConta(FConexao, FEmpresa, AConta);
}

bool TFrmBaixaTituloLogica::SemContaBanco() const
{
    if (BANCO_CAIXA != u"BANCO")
        return false;
    // A blank or non-numeric code counts as 0 and so as no account; a positive code counts only if
    // DadosConta finds it for FEmpresa.
    const int conta = inteiro(CONTA_CREDITO).value_or(0);
    return conta < 1 || DadosConta(conta).isEmpty();
}

void TFrmBaixaTituloLogica::CalcularValoresBaixa()
{
    // VALOR goes in but is not written back, so the title's value text stays as Abrir set it.
    TValoresBaixa v;
    v.VALOR = moeda(VALOR);
    v.DESCONTO = moeda(DESCONTO);
    v.DESPESAS_JUROS = moeda(DESPESAS_JUROS);
    v.DESCONTOVALOR = moeda(DESCONTOVALOR);
    v.DESPESAS_JUROSVALOR = moeda(DESPESAS_JUROSVALOR);
    v.DESPESAS_TOTAL = moeda(DESPESAS_TOTAL);
    v.DESPESAS_BOLETO = moeda(DESPESAS_BOLETO);
    v.DESPESAS_CARTORIO = moeda(DESPESAS_CARTORIO);
    v.DESPESAS_MULTA = moeda(DESPESAS_MULTA);
    v.VALOR_PAGO = moeda(VALOR_PAGO);
    TCalculoBaixa::CalcularValoresBaixa(v);
    DESCONTO = textoTaxa(v.DESCONTO);
    DESPESAS_JUROS = textoTaxa(v.DESPESAS_JUROS);
    DESCONTOVALOR = texto(v.DESCONTOVALOR);
    DESPESAS_JUROSVALOR = texto(v.DESPESAS_JUROSVALOR);
    DESPESAS_TOTAL = texto(v.DESPESAS_TOTAL);
    DESPESAS_BOLETO = texto(v.DESPESAS_BOLETO);
    DESPESAS_CARTORIO = texto(v.DESPESAS_CARTORIO);
    DESPESAS_MULTA = texto(v.DESPESAS_MULTA);
    VALOR_PAGO = texto(v.VALOR_PAGO);
    // The baseline moves to the inputs just used, so the next AtualizarValoresBaixa recomputes the
    // paid amount only if one of them changes again.
    FEntradasCalculadas = entradasCalculo();
}

QList<Currency> TFrmBaixaTituloLogica::entradasCalculo() const
{
    QList<Currency> e;
    // The five inputs are taken in a fixed order, and empty counts as 0, so clearing a field that
    // held 0 is not a change.
    for (const QString* t : {&DESCONTO, &DESPESAS_JUROS, &DESPESAS_MULTA, &DESPESAS_CARTORIO, &DESPESAS_BOLETO})
        e.append(moeda(*t).value_or(Currency(0)));
    return e;
}

void TFrmBaixaTituloLogica::AtualizarValoresBaixa()
{
    // A text that does not read as an amount (or a negative one) is left as typed: F4 then tells
    // it and puts the focus on it, and nothing is recomputed as if it were 0.
    for (const QString* t : {&DESCONTO, &DESPESAS_JUROS})
        if (!ValorDigitado::RecusaTaxa(*t).isEmpty())
            return;
    for (const QString* t : {&DESPESAS_MULTA, &DESPESAS_CARTORIO, &DESPESAS_BOLETO, &VALOR_PAGO})
        if (!ValorDigitado::RecusaDinheiro(*t).isEmpty())
            return;
    // For example, an interest rate of 2 typed where the baseline had 0 makes the lists differ,
    // and VALOR_PAGO is recomputed along with the rest.
    if (entradasCalculo() != FEntradasCalculadas) {
        CalcularValoresBaixa();
        return;
    }
    // For example, with the inputs unchanged and 90 typed as paid, the derived amounts are
    // refreshed and 90 is put back over whatever the computation produced.
    const QString pago = VALOR_PAGO;
    CalcularValoresBaixa();
    VALOR_PAGO = pago;
}

TRestoBaixa TFrmBaixaTituloLogica::resto() const
{
    // Empty fields count as 0, so the remainder is computed from the texts exactly as they are
    // shown.
    return TCalculoBaixa::Resto(moeda(VALOR).value_or(Currency(0)), moeda(VALOR_PAGO).value_or(Currency(0)),
                                moeda(DESCONTOVALOR).value_or(Currency(0)), moeda(DESPESAS_TOTAL).value_or(Currency(0)));
}

bool TFrmBaixaTituloLogica::dataPagamentoValida(TCampoBaixa& AFoco) const
{
    QString motivo;
    // An invalid DATA skips the issue-date check; when both limits fail, the issue-date message is
    // the one shown.
    if (DATA.isValid() && DATA_PAGTO < DATA)
        motivo = QStringLiteral("Data de pagamento não pode ser menor que a data do documento");
    else if (DATA_PAGTO > Clock::today())
        motivo = QStringLiteral("Data de pagamento não pode ser maior que a data de hoje");
    if (motivo.isEmpty())
        return true;
    TSistemaMensagens::Informar(motivo);
    AFoco = TCampoBaixa::DataPagamento;
    return false;
}

bool TFrmBaixaTituloLogica::valoresDaBaixa(TCampoBaixa& AFoco)
{
    // The amounts are brought up to date first, so the parts checked are the ones the posting will
    // send.
    AtualizarValoresBaixa();
    TValoresBaixa partes;
    partes.DESCONTOVALOR = moeda(DESCONTOVALOR);
    partes.DESPESAS_JUROSVALOR = moeda(DESPESAS_JUROSVALOR);
    partes.DESPESAS_MULTA = moeda(DESPESAS_MULTA);
    partes.DESPESAS_CARTORIO = moeda(DESPESAS_CARTORIO);
    partes.DESPESAS_BOLETO = moeda(DESPESAS_BOLETO);
    partes.DESPESAS_TOTAL = moeda(DESPESAS_TOTAL);
    partes.VALOR_PAGO = moeda(VALOR_PAGO);
    // An empty VALOR counts as 0 in the sum check; any refusal from that check puts the focus on
    // the amount paid.
    if (const QString recusa = TCalculoBaixa::RecusaPartes(moeda(VALOR).value_or(Currency(0)), partes);
        !recusa.isEmpty()) {
        TSistemaMensagens::Informar(recusa);
        AFoco = TCampoBaixa::ValorPago;
        return false;
    }
    // An entry picked in the window must be analytic; the title's own, as read, is left to the
    // list of titles without one.
    const std::optional<int> conta = inteiro(ID_PLANO_CONTA);
    // conta != FContaLida also holds when Abrir read no entry, so a newly picked entry on such a
    // title is checked; a blank entry skips the check.
    if (conta && conta != FContaLida && TBaixaTitulo::SemConta(FConexao, tabela(), CODIGO, conta)) {
        TSistemaMensagens::Informar(TBaixaTitulo::MensagemSemConta);
        AFoco = TCampoBaixa::PlanoConta;
        return false;
    }
    return true;
}

TEdicaoBaixa TFrmBaixaTituloLogica::edicao() const
{
    TEdicaoBaixa e;
    e.ID_PLANO_CONTA = inteiro(ID_PLANO_CONTA);
    e.DESCONTO = moeda(DESCONTO);
    e.DESCONTOVALOR = moeda(DESCONTOVALOR);
    e.DESPESAS_JUROS = moeda(DESPESAS_JUROS);
    e.DESPESAS_JUROSVALOR = moeda(DESPESAS_JUROSVALOR);
    e.DESPESAS_MULTA = moeda(DESPESAS_MULTA);
    e.DESPESAS_CARTORIO = moeda(DESPESAS_CARTORIO);
    e.DESPESAS_BOLETO = moeda(DESPESAS_BOLETO);
    e.DESPESAS_TOTAL = moeda(DESPESAS_TOTAL);
    e.VALOR_PAGO = moeda(VALOR_PAGO);
    e.DATA_PAGTO = DATA_PAGTO;
    e.HISTORICO = HISTORICO;
    e.OBSERVACAO = OBSERVACAO;
    e.BANCO_CAIXA = BANCO_CAIXA;
    // Outside "BANCO" no account is sent, even if CONTA_CREDITO still holds a code from an earlier
    // choice.
    e.CONTA_CREDITO = BANCO_CAIXA == u"BANCO" ? inteiro(CONTA_CREDITO) : std::nullopt;
    return e;
}

bool TFrmBaixaTituloLogica::valoresDigitadosLidos(TCampoBaixa& AFoco) const
{
    struct TDigitado
    {
        const QString* Texto;
        bool Taxa;
        TCampoBaixa Campo;
    };
    // The fields are checked in this order: rates with LerTaxa, the others with LerDinheiro. The
    // first unreadable one decides AFoco, and the ones after it are not looked at.
    for (const TDigitado& d : {TDigitado{&DESCONTO, true, TCampoBaixa::Desconto},
                               TDigitado{&DESPESAS_JUROS, true, TCampoBaixa::Juros},
                               TDigitado{&DESPESAS_MULTA, false, TCampoBaixa::Multa},
                               TDigitado{&DESPESAS_CARTORIO, false, TCampoBaixa::Cartorio},
                               TDigitado{&DESPESAS_BOLETO, false, TCampoBaixa::Boleto},
                               TDigitado{&VALOR_PAGO, false, TCampoBaixa::ValorPago}}) {
        const std::optional<Currency> lido =
            d.Taxa ? ValorDigitado::LerTaxa(*d.Texto) : ValorDigitado::LerDinheiro(*d.Texto);
        if (!lido) {
            AFoco = d.Campo;
            return false;
        }
    }
    return true;
}

TOperacaoBaixa TFrmBaixaTituloLogica::operacao() const
{
    TOperacaoBaixa op;
    op.CODIGO = CODIGO;
    op.EMPRESA = FEmpresa;
    op.ID_USUARIO = FUsuario;
    op.PAR_CAIXAID = FCaixa;
    // The destination comes from the subclass's choice (Destino), not from BANCO_CAIXA.
    op.CAIXA_BANCO = Destino();
    op.TERMINAL = FTerminal;
    // FLido is empty until an Abrir succeeds; after relerTitulo it holds the figures just read
    // again.
    op.Lido = FLido;
    return op;
}
