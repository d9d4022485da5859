#include "finance/pagar/TBaixaContaPagar.h"

#include "core/TUtilitarios.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/TDateTime.h"

namespace {

void ligarMoeda(Query& q, const char* nome, const std::optional<Currency>& valor)
{
    Parameter& p = q.param(QString::fromLatin1(nome));
    if (valor)
        p.setCurrency(*valor);
    else
        p.setNull();
}

void ligarInteiro(Query& q, const char* nome, const std::optional<int>& valor)
{
    Parameter& p = q.param(QString::fromLatin1(nome));
    if (valor)
        p.setInteger(*valor);
    else
        p.setNull();
}

void ligarData(Query& q, const char* nome, const QDate& data)
{
    Parameter& p = q.param(QString::fromLatin1(nome));
    if (data.isValid())
        p.setDate(TDateTime::fromDate(data));
    else
        p.setNull();
}

} // namespace

const QString TBaixaContaPagar::MensagemTituloEmUso =
    QStringLiteral("Este título está sendo baixado em outro terminal. Tente novamente.");

TBaixaContaPagar::TBaixaContaPagar(Connection& AConexao) : FConexao(AConexao) {}

QString TBaixaContaPagar::HistoricoBaixa(const QString& ADocumento)
{
    return QStringLiteral("TITULO A PAGAR BAIXADO - DOCUMENTO....: ") + ADocumento;
}

QString TBaixaContaPagar::HistoricoEstorno(const QString& ADocumento)
{
    return QStringLiteral("ESTORNO DE TITULO A PAGAR - DOCUMENTO....: ") + ADocumento;
}

QString TBaixaContaPagar::DocumentoComplementar(const QString& ADocumento)
{
    return ADocumento + QStringLiteral("-[P]");
}

void TBaixaContaPagar::antesDeConfirmar() const
{
    if (FAntesDeConfirmar)
        FAntesDeConfirmar();
}

TBaixaContaPagar::TTitulo TBaixaContaPagar::travar(const TOperacaoBaixaPagar& AOperacao)
{
    Query q(FConexao, QStringLiteral("SELECT FORNECEDOR, DOCUMENTO, NOTAFISCAL, PLANO_CONTAS, FORMA_PAGTO, DATA,\n"
                                     "  VALOR, COALESCE(QUITADO, 'NAO') AS QUITADO\n"
                                     "FROM FIN_CTAPAGAR\n"
                                     "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA\n"
                                     "WITH LOCK"));
    q.param(QStringLiteral("CODIGO")).setInteger(AOperacao.CODIGO);
    q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    try {
        q.open();
    } catch (const DbError& e) {
        // Another terminal settles or reverses it right now; its commit decides.
        if (e.isLockConflict())
            throw TErroBaixaPagar(MensagemTituloEmUso);
        throw;
    }
    if (q.eof())
        throw TErroBaixaPagar(QStringLiteral("Título a pagar %1 não encontrado.").arg(AOperacao.CODIGO));
    TTitulo t;
    t.FORNECEDOR = q.field(QStringLiteral("FORNECEDOR")).asInteger();
    t.DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    t.NOTAFISCAL = q.field(QStringLiteral("NOTAFISCAL")).asString();
    t.PLANO_CONTAS = q.field(QStringLiteral("PLANO_CONTAS")).asString();
    t.FORMA_PAGTO = q.field(QStringLiteral("FORMA_PAGTO")).asInteger();
    if (!q.field(QStringLiteral("DATA")).isNull())
        t.DATA = q.field(QStringLiteral("DATA")).asDateTime().toDateTime().date();
    t.VALOR = q.field(QStringLiteral("VALOR")).asCurrency();
    t.QUITADO = q.field(QStringLiteral("QUITADO")).asString().trimmed();
    return t;
}

void TBaixaContaPagar::gravarEdicao(const TOperacaoBaixaPagar& AOperacao, const TEdicaoBaixaPagar& AEdicao)
{
    Query q(FConexao, QStringLiteral(
        "UPDATE FIN_CTAPAGAR SET ID_PLANO_CONTA = :ID_PLANO_CONTA, DESCONTO = :DESCONTO,\n"
        "  DESCONTOVALOR = :DESCONTOVALOR, DESPESAS_JUROS = :DESPESAS_JUROS,\n"
        "  DESPESAS_JUROSVALOR = :DESPESAS_JUROSVALOR, DESPESAS_MULTA = :DESPESAS_MULTA,\n"
        "  DESPESAS_CARTORIO = :DESPESAS_CARTORIO, DESPESAS_BOLETO = :DESPESAS_BOLETO,\n"
        "  DESPESAS_TOTAL = :DESPESAS_TOTAL, VALOR_PAGO = :VALOR_PAGO, DATA_PAGTO = :DATA_PAGTO,\n"
        "  HISTORICO = :HISTORICO, OBSERVACAO = :OBSERVACAO, BANCO_CAIXA = :BANCO_CAIXA,\n"
        "  CONTA_CREDITO = :CONTA_CREDITO\n"
        "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    ligarInteiro(q, "ID_PLANO_CONTA", AEdicao.ID_PLANO_CONTA);
    ligarMoeda(q, "DESCONTO", AEdicao.DESCONTO);
    ligarMoeda(q, "DESCONTOVALOR", AEdicao.DESCONTOVALOR);
    ligarMoeda(q, "DESPESAS_JUROS", AEdicao.DESPESAS_JUROS);
    ligarMoeda(q, "DESPESAS_JUROSVALOR", AEdicao.DESPESAS_JUROSVALOR);
    ligarMoeda(q, "DESPESAS_MULTA", AEdicao.DESPESAS_MULTA);
    ligarMoeda(q, "DESPESAS_CARTORIO", AEdicao.DESPESAS_CARTORIO);
    ligarMoeda(q, "DESPESAS_BOLETO", AEdicao.DESPESAS_BOLETO);
    ligarMoeda(q, "DESPESAS_TOTAL", AEdicao.DESPESAS_TOTAL);
    ligarMoeda(q, "VALOR_PAGO", AEdicao.VALOR_PAGO);
    ligarData(q, "DATA_PAGTO", AEdicao.DATA_PAGTO);
    q.param(QStringLiteral("HISTORICO")).setString(AEdicao.HISTORICO);
    q.param(QStringLiteral("OBSERVACAO")).setString(AEdicao.OBSERVACAO);
    q.param(QStringLiteral("BANCO_CAIXA")).setString(AEdicao.BANCO_CAIXA);
    ligarInteiro(q, "CONTA_CREDITO", AEdicao.CONTA_CREDITO);
    q.param(QStringLiteral("CODIGO")).setInteger(AOperacao.CODIGO);
    q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    q.execute();
}

void TBaixaContaPagar::executarProcedimento(const TOperacaoBaixaPagar& AOperacao, int AFornecedor,
                                            const QString& AAcao, const QString& AHistorico)
{
    Query q(FConexao, QStringLiteral(
        "EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(:NCODIGO, :NFORNECEDOR, :ACAO, :NEMPRESA, :PAR_CAIXAID,\n"
        "  :CAIXA_BANCO, :ID_USUARIO, :TERMINAL, :HISTORICO_BANCO)"));
    q.param(QStringLiteral("NCODIGO")).setInteger(AOperacao.CODIGO);
    q.param(QStringLiteral("NFORNECEDOR")).setInteger(AFornecedor);
    q.param(QStringLiteral("ACAO")).setString(AAcao);
    q.param(QStringLiteral("NEMPRESA")).setInteger(AOperacao.EMPRESA);
    q.param(QStringLiteral("PAR_CAIXAID")).setInteger(AOperacao.PAR_CAIXAID);
    q.param(QStringLiteral("CAIXA_BANCO")).setInteger(AOperacao.CAIXA_BANCO);
    q.param(QStringLiteral("ID_USUARIO")).setInteger(AOperacao.ID_USUARIO);
    q.param(QStringLiteral("TERMINAL")).setString(AOperacao.TERMINAL);
    q.param(QStringLiteral("HISTORICO_BANCO")).setString(AHistorico);
    q.execute();
}

void TBaixaContaPagar::Baixar(const TOperacaoBaixaPagar& AOperacao, const TEdicaoBaixaPagar& AEdicao,
                              bool AComplementar)
{
    TransactionGuard guarda(FConexao);
    const TTitulo titulo = travar(AOperacao);
    if (titulo.QUITADO == u"SIM")
        throw TErroBaixaPagar(QStringLiteral("Documento já foi baixado"));
    gravarEdicao(AOperacao, AEdicao);
    executarProcedimento(AOperacao, titulo.FORNECEDOR, QStringLiteral("BAIXAR"), HistoricoBaixa(titulo.DOCUMENTO));
    const Currency real = titulo.VALOR.arredondarABNT(2);
    const Currency pago = AEdicao.VALOR_PAGO.value_or(Currency(0)).arredondarABNT(2);
    if (AComplementar && real > pago) {
        const QDate vencimento = AEdicao.DATA_PAGTO.isValid() ? AEdicao.DATA_PAGTO.addDays(30) : QDate();
        TUtilitarios::pContasPagarBaixaParcial(
            titulo.FORNECEDOR, TDateTime::fromDate(titulo.DATA),
            vencimento.isValid() ? TDateTime::fromDate(vencimento) : TDateTime(), titulo.NOTAFISCAL,
            DocumentoComplementar(titulo.DOCUMENTO), real - pago, titulo.PLANO_CONTAS, titulo.FORMA_PAGTO,
            QStringLiteral("Proveniente de um pagamento parcial: ") + titulo.DOCUMENTO, QString());
        // The remainder is owed in full: the open balances the dashboard sums count it.
        Query saldo(FConexao, QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_SALDO = VALOR\n"
                                             "WHERE EMPRESA = :EMPRESA AND DOCUMENTO = :DOCUMENTO AND FORNECEDOR = :FORNECEDOR\n"
                                             "  AND COMPLEMENTAR = 'SIM' AND QUITADO = 'NAO'"));
        saldo.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
        saldo.param(QStringLiteral("DOCUMENTO")).setString(DocumentoComplementar(titulo.DOCUMENTO));
        saldo.param(QStringLiteral("FORNECEDOR")).setInteger(titulo.FORNECEDOR);
        saldo.execute();
    }
    antesDeConfirmar();
    guarda.commit();
}

void TBaixaContaPagar::removerComplementar(const TOperacaoBaixaPagar& AOperacao, const TTitulo& ATitulo)
{
    Query q(FConexao, QStringLiteral("SELECT COALESCE(QUITADO, 'NAO') FROM FIN_CTAPAGAR\n"
                                     "WHERE EMPRESA = :EMPRESA AND DOCUMENTO = :DOCUMENTO AND DATA = :DATA\n"
                                     "  AND FORNECEDOR = :FORNECEDOR AND COMPLEMENTAR = 'SIM'\n"
                                     "WITH LOCK"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    q.param(QStringLiteral("DOCUMENTO")).setString(DocumentoComplementar(ATitulo.DOCUMENTO));
    ligarData(q, "DATA", ATitulo.DATA);
    q.param(QStringLiteral("FORNECEDOR")).setInteger(ATitulo.FORNECEDOR);
    bool existe = false;
    try {
        for (q.open(); !q.eof(); q.next()) {
            existe = true;
            if (q.field(0).asString().trimmed() == u"SIM")
                throw TErroBaixaPagar(
                    QStringLiteral("A parcela complementar deste documento já foi baixada. Estorne-a antes."));
        }
    } catch (const DbError& e) {
        if (e.isLockConflict())
            throw TErroBaixaPagar(MensagemTituloEmUso);
        throw;
    }
    q.close();
    if (existe)
        TUtilitarios::pContasPagarBaixaParcial(ATitulo.FORNECEDOR, TDateTime::fromDate(ATitulo.DATA), TDateTime(),
                                               QString(), DocumentoComplementar(ATitulo.DOCUMENTO), Currency(0),
                                               QString(), 0, QString(), QStringLiteral("D"));
}

void TBaixaContaPagar::Estornar(const TOperacaoBaixaPagar& AOperacao)
{
    TransactionGuard guarda(FConexao);
    const TTitulo titulo = travar(AOperacao);
    if (titulo.QUITADO != u"SIM")
        throw TErroBaixaPagar(QStringLiteral("Documento já está em aberto."));
    removerComplementar(AOperacao, titulo);
    executarProcedimento(AOperacao, titulo.FORNECEDOR, QStringLiteral("ESTORNAR"),
                         HistoricoEstorno(titulo.DOCUMENTO));
    antesDeConfirmar();
    guarda.commit();
}
