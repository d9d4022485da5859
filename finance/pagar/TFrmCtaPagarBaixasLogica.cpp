#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"

#include <optional>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "finance/baixa/TCalculoBaixa.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// An amount field: empty stays empty.
std::optional<Currency> moeda(const QString& ATexto)
{
    if (ATexto.trimmed().isEmpty())
        return std::nullopt;
    return Currency::fromText(ATexto);
}

// Amounts show two decimals, or up to four when the computation left them.
QString texto(const std::optional<Currency>& AValor)
{
    if (!AValor)
        return QString();
    QString t = AValor->toText(4, false);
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
    while (t.contains(u',') && (t.endsWith(u'0') || t.endsWith(u',')))
        t.chop(1);
    return t;
}

std::optional<int> inteiro(const QString& ATexto)
{
    bool ok = false;
    const int v = ATexto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QDate data(const Field& AField)
{
    return AField.isNull() ? QDate() : AField.asDateTime().toDateTime().date();
}

QString valorCampo(const Query& q, const char* ANome)
{
    const Field f = q.field(QString::fromLatin1(ANome));
    return f.isNull() ? QString() : texto(f.asCurrency());
}

} // namespace

TFrmCtaPagarBaixasLogica::TFrmCtaPagarBaixasLogica(Connection& AConexao, int AEmpresa, int AUsuario, int ACaixa,
                                                   const QString& ATerminal)
    : FConexao(AConexao), FEmpresa(AEmpresa), FUsuario(AUsuario), FCaixa(ACaixa), FTerminal(ATerminal),
      FBaixa(AConexao)
{
}

bool TFrmCtaPagarBaixasLogica::Abrir(int ACodigo)
{
    Query q(FConexao, QStringLiteral("SELECT P.*, F.NOME AS NOME_FORNECEDOR FROM FIN_CTAPAGAR P\n"
                                     "LEFT JOIN CAD_FORNECEDOR F ON F.CODIGO = P.FORNECEDOR\n"
                                     "WHERE P.CODIGO = :CODIGO AND P.EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    if (q.eof())
        return false;
    CODIGO = ACodigo;
    FORNECEDOR = q.field(QStringLiteral("FORNECEDOR")).asString();
    NomeFornecedor = q.field(QStringLiteral("NOME_FORNECEDOR")).asString();
    DATA = data(q.field(QStringLiteral("DATA")));
    VENCIMENTO = data(q.field(QStringLiteral("VENCIMENTO")));
    DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    NOSSONUMERO = q.field(QStringLiteral("NOSSONUMERO")).asString();
    VALOR = valorCampo(q, "VALOR");
    ID_PLANO_CONTA = q.field(QStringLiteral("ID_PLANO_CONTA")).asString();
    DESCONTO = textoTaxa(moeda(q.field(QStringLiteral("DESCONTO")).asString()));
    DESCONTOVALOR = valorCampo(q, "DESCONTOVALOR");
    DESPESAS_JUROS = textoTaxa(moeda(q.field(QStringLiteral("DESPESAS_JUROS")).asString()));
    DESPESAS_JUROSVALOR = valorCampo(q, "DESPESAS_JUROSVALOR");
    DESPESAS_MULTA = valorCampo(q, "DESPESAS_MULTA");
    DESPESAS_CARTORIO = valorCampo(q, "DESPESAS_CARTORIO");
    DESPESAS_BOLETO = valorCampo(q, "DESPESAS_BOLETO");
    DESPESAS_TOTAL = valorCampo(q, "DESPESAS_TOTAL");
    DATA_PAGTO = data(q.field(QStringLiteral("DATA_PAGTO")));
    VALOR_PAGO = valorCampo(q, "VALOR_PAGO");
    HISTORICO = q.field(QStringLiteral("HISTORICO")).asString();
    OBSERVACAO = q.field(QStringLiteral("OBSERVACAO")).asString();
    BANCO_CAIXA = q.field(QStringLiteral("BANCO_CAIXA")).asString().trimmed();
    CONTA_CREDITO = q.field(QStringLiteral("CONTA_CREDITO")).asString();
    QUITADO = q.field(QStringLiteral("QUITADO")).asString().trimmed();
    // A title never settled has no source and shows 'BANCO'.
    if (BANCO_CAIXA != u"CAIXA")
        BANCO_CAIXA = QStringLiteral("BANCO");
    return true;
}

void TFrmCtaPagarBaixasLogica::IniciarBaixa()
{
    BANCO_CAIXA = QStringLiteral("CAIXA");
    DATA_PAGTO = Clock::today();
}

void TFrmCtaPagarBaixasLogica::ConfigurarDestino(int AIndice)
{
    if (AIndice == 1) {
        BANCO_CAIXA = QStringLiteral("BANCO");
    } else {
        BANCO_CAIXA = QStringLiteral("CAIXA");
        CONTA_CREDITO.clear();
    }
}

QString TFrmCtaPagarBaixasLogica::DadosConta(int AConta) const
{
    Query q(FConexao, QStringLiteral("SELECT DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

void TFrmCtaPagarBaixasLogica::CalcularValoresBaixa()
{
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
}

QString TFrmCtaPagarBaixasLogica::Titulo() const
{
    return QUITADO == u"SIM" ? QStringLiteral("Contas a Pagar - [Titulo já foi baixado]")
                             : QStringLiteral("Contas a Pagar - [Titulo Aberto]");
}

QString TFrmCtaPagarBaixasLogica::PerguntaComplementar() const
{
    const Currency real = moeda(VALOR).value_or(Currency(0)).arredondarABNT(2);
    const Currency pago = moeda(VALOR_PAGO).value_or(Currency(0)).arredondarABNT(2);
    const QString mascara = QStringLiteral("###,##0.00");
    return QStringLiteral("Contas a Pagar\r\no Valor pago é menor que o valor real. Deseja gerar uma parcela "
                          "complementar?\r\nValor Real.........: ") +
           FormatFloat(mascara, real) + QStringLiteral("\r\nValor Pago.........: ") + FormatFloat(mascara, pago) +
           QStringLiteral("\r\nSaldo Complementar.: ") + FormatFloat(mascara, real - pago) + QStringLiteral("\r\n");
}

TEdicaoBaixaPagar TFrmCtaPagarBaixasLogica::edicao() const
{
    TEdicaoBaixaPagar e;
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
    e.CONTA_CREDITO = BANCO_CAIXA == u"BANCO" ? inteiro(CONTA_CREDITO) : std::nullopt;
    return e;
}

TOperacaoBaixaPagar TFrmCtaPagarBaixasLogica::operacao() const
{
    TOperacaoBaixaPagar op;
    op.CODIGO = CODIGO;
    op.EMPRESA = FEmpresa;
    op.ID_USUARIO = FUsuario;
    op.PAR_CAIXAID = FCaixa;
    op.CAIXA_BANCO = Destino();
    op.TERMINAL = FTerminal;
    return op;
}

template <typename F>
bool TFrmCtaPagarBaixasLogica::postar(F&& AAcao)
{
    try {
        AAcao();
        return true;
    } catch (const TErroBaixaPagar& e) {
        TSistemaMensagens::Informar(e.mensagem());
    } catch (const std::exception& e) {
        // Rolled back; shown as it came, the window stays open.
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                    StandardButtons::Ok);
    }
    return false;
}

bool TFrmCtaPagarBaixasLogica::Baixar(TCampoBaixaPagar& AFoco)
{
    AFoco = TCampoBaixaPagar::Nenhum;
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja baixar esta parcela?"), QStringLiteral("Confirmação")))
        return false;
    if (DOCUMENTO.trimmed().isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("não há documento para baixar"));
        return false;
    }
    if (QUITADO == u"SIM") {
        TSistemaMensagens::Informar(QStringLiteral("Documento já foi baixado"));
        return false;
    }
    if (!DATA_PAGTO.isValid()) {
        TSistemaMensagens::Informar(QStringLiteral("Informe a data de pagamento do Documento"));
        AFoco = TCampoBaixaPagar::DataPagamento;
        return false;
    }
    const Currency pago = moeda(VALOR_PAGO).value_or(Currency(0));
    if (pago <= Currency(0) &&
        !TSistemaMensagens::Confirmar(QStringLiteral("O valor pago está vazio. Deseja baixar este título mesmo assim?"),
                                      QStringLiteral("Confirmação"))) {
        AFoco = TCampoBaixaPagar::ValorPago;
        return false;
    }
    if (BANCO_CAIXA == u"BANCO" && inteiro(CONTA_CREDITO).value_or(0) < 1) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione um conta BANCo"));
        AFoco = TCampoBaixaPagar::ContaCorrente;
        return false;
    }
    // Asked before writing: the amounts are known now, and the answer goes into the same
    // transaction. The discount is not added to the paid amount here.
    const Currency real = moeda(VALOR).value_or(Currency(0)).arredondarABNT(2);
    const bool complementar =
        real > pago.arredondarABNT(2) && TSistemaMensagens::Confirmar(PerguntaComplementar(), QStringLiteral("Confirmação"));
    if (!postar([&] { FBaixa.Baixar(operacao(), edicao(), complementar); }))
        return false;
    Abrir(CODIGO);
    TSistemaMensagens::Avisar(QStringLiteral("Baixa realizada com sucesso!"));
    return true;
}

bool TFrmCtaPagarBaixasLogica::Estornar()
{
    if (CODIGO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localize um documento"));
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Conta a Pagar\rConfirma estorno do documento?"),
                                      QStringLiteral("Confirmação")))
        return false;
    if (!postar([&] { FBaixa.Estornar(operacao()); }))
        return false;
    Abrir(CODIGO);
    TSistemaMensagens::Avisar(QStringLiteral("Documento ") + DOCUMENTO + QStringLiteral(" foi reaberto."));
    return true;
}
