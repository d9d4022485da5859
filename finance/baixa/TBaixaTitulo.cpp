#include "finance/baixa/TBaixaTitulo.h"

#include "core/caixa/TTravaCaixa.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Format.h"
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

// QUITADO as a state: trimmed, upper case, empty is 'NAO'.
QString estado(const QString& AQuitado)
{
    const QString e = AQuitado.trimmed().toUpper();
    return e.isEmpty() ? QStringLiteral("NAO") : e;
}

QString nomeEstado(const QString& AQuitado)
{
    const QString e = estado(AQuitado);
    if (e == u"NAO")
        return QStringLiteral("em aberto");
    if (e == u"SIM")
        return QStringLiteral("baixado");
    if (e == u"CENCELADO" || e == u"CANCELADO")
        return QStringLiteral("cancelado com a sua venda");
    return e;
}

} // namespace

QString TBaixaTitulo::MensagemValorMudou(Currency ALido, Currency AAgora)
{
    return QStringLiteral("O valor deste título mudou em outro terminal depois que a janela o abriu (era R$ %1, "
                          "agora é R$ %2).")
        .arg(FormatFloat(u"#,##0.00", ALido), FormatFloat(u"#,##0.00", AAgora));
}

QString TBaixaTitulo::MensagemEstadoMudou(const QString& ALido, const QString& AAgora)
{
    return QStringLiteral("Este título mudou em outro terminal depois que a janela o abriu (estava %1, agora está %2).")
        .arg(nomeEstado(ALido), nomeEstado(AAgora));
}

const QString TBaixaTitulo::MensagemTituloEmUso =
    QStringLiteral("Este título está sendo baixado em outro terminal. Tente novamente.");

TBaixaTitulo::TBaixaTitulo(Connection& AConexao, QString ATabela, QString AColunaPessoa, QString AColunaVendedor,
                           QString AColunaVenda, QString ANomeTitulo)
    : FConexao(AConexao),
      FTabela(std::move(ATabela)),
      FColunaPessoa(std::move(AColunaPessoa)),
      FColunaVendedor(std::move(AColunaVendedor)),
      FColunaVenda(std::move(AColunaVenda)),
      FNomeTitulo(std::move(ANomeTitulo))
{
}

void TBaixaTitulo::antesDeConfirmar() const
{
    if (FAntesDeConfirmar)
        FAntesDeConfirmar();
}

void TBaixaTitulo::travarVenda(const TOperacaoBaixa& AOperacao)
{
    Query venda(FConexao,
                QStringLiteral("SELECT COALESCE(%2, 0) AS IDVENDA FROM %1 WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                    .arg(FTabela, FColunaVenda));
    venda.param(QStringLiteral("CODIGO")).setInteger(AOperacao.CODIGO);
    venda.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    venda.open();
    const int idVenda = venda.eof() ? 0 : venda.field(QStringLiteral("IDVENDA")).asInteger();
    if (idVenda <= 0)
        return;
    Query trava(FConexao, QStringLiteral("UPDATE VENDAS SET CODIGO = CODIGO WHERE CODIGO = :IDVENDA"));
    trava.param(QStringLiteral("IDVENDA")).setInteger(idVenda);
    try {
        trava.execute();
    } catch (const DbError& e) {
        // The sale is being cancelled or denied right now; its commit decides.
        if (e.isLockConflict())
            throw TErroBaixa(MensagemTituloEmUso);
        throw;
    }
}

TBaixaTitulo::TTitulo TBaixaTitulo::travar(const TOperacaoBaixa& AOperacao)
{
    Query q(FConexao, QStringLiteral("SELECT COALESCE(%2, 0) AS PESSOA, COALESCE(%3, 0) AS VENDEDOR, DOCUMENTO,\n"
                                     "  NOTAFISCAL, PLANO_CONTAS, FORMA_PAGTO, DATA, VALOR,\n"
                                     "  COALESCE(QUITADO, 'NAO') AS QUITADO, COALESCE(%4, 0) AS IDVENDA\n"
                                     "FROM %1\n"
                                     "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA\n"
                                     "WITH LOCK")
                          .arg(FTabela, FColunaPessoa, FColunaVendedor, FColunaVenda));
    q.param(QStringLiteral("CODIGO")).setInteger(AOperacao.CODIGO);
    q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    try {
        q.open();
    } catch (const DbError& e) {
        // Another terminal settles or reverses it right now; its commit decides.
        if (e.isLockConflict())
            throw TErroBaixa(MensagemTituloEmUso);
        throw;
    }
    if (q.eof())
        throw TErroBaixa(QStringLiteral("%1 %2 não encontrado.").arg(FNomeTitulo).arg(AOperacao.CODIGO));
    TTitulo t;
    t.CODIGO = AOperacao.CODIGO;
    t.IDVENDA = q.field(QStringLiteral("IDVENDA")).asInteger();
    t.PESSOA = q.field(QStringLiteral("PESSOA")).asInteger();
    t.VENDEDOR = q.field(QStringLiteral("VENDEDOR")).asInteger();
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

void TBaixaTitulo::lerConta(TTitulo& ATitulo)
{
    // The classification is the entry's when the row has none of its own (the entry windows
    // write the entry alone).
    Query q(FConexao, QStringLiteral("SELECT COALESCE(T.ID_PLANO_CONTA, 0),\n"
                                     "  COALESCE(NULLIF(TRIM(T.PLANO_CONTAS), ''), P.CODIGO_PLANO, '')\n"
                                     "FROM %1 T\n"
                                     "LEFT JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = T.ID_PLANO_CONTA\n"
                                     "WHERE T.CODIGO = :CODIGO")
                          .arg(FTabela));
    q.param(QStringLiteral("CODIGO")).setInteger(ATitulo.CODIGO);
    q.open();
    ATitulo.ID_PLANO_CONTA = q.field(0).asInteger();
    ATitulo.PLANO_CONTAS = q.field(1).asString();
}

void TBaixaTitulo::gravarEdicao(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao)
{
    Query q(FConexao, QStringLiteral(
        "UPDATE %1 SET ID_PLANO_CONTA = COALESCE(:ID_PLANO_CONTA, ID_PLANO_CONTA),\n"
        "  PLANO_CONTAS = COALESCE((SELECT P.CODIGO_PLANO FROM PLANO_CONTAS_DETALHES P\n"
        "                           WHERE P.CODIGO = :ID_PLANO_CONTA AND P.CODIGO IS DISTINCT FROM %1.ID_PLANO_CONTA),\n"
        "                          PLANO_CONTAS),\n"
        "  DESCONTO = :DESCONTO,\n"
        "  DESCONTOVALOR = :DESCONTOVALOR, DESPESAS_JUROS = :DESPESAS_JUROS,\n"
        "  DESPESAS_JUROSVALOR = :DESPESAS_JUROSVALOR, DESPESAS_MULTA = :DESPESAS_MULTA,\n"
        "  DESPESAS_CARTORIO = :DESPESAS_CARTORIO, DESPESAS_BOLETO = :DESPESAS_BOLETO,\n"
        "  DESPESAS_TOTAL = :DESPESAS_TOTAL, VALOR_PAGO = :VALOR_PAGO, DATA_PAGTO = :DATA_PAGTO,\n"
        "  HISTORICO = :HISTORICO, OBSERVACAO = :OBSERVACAO, BANCO_CAIXA = :BANCO_CAIXA,\n"
        "  CONTA_CREDITO = :CONTA_CREDITO%2\n"
        "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                          .arg(FTabela, colunasEdicao(ATitulo, AEdicao)));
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

void TBaixaTitulo::saldoDoComplementar(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo)
{
    Query q(FConexao, QStringLiteral("UPDATE %1 SET VALOR_SALDO = VALOR\n"
                                     "WHERE EMPRESA = :EMPRESA AND ID_TITULO_ORIGEM = :ORIGEM\n"
                                     "  AND COALESCE(QUITADO, 'NAO') = 'NAO'")
                          .arg(FTabela));
    q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    q.param(QStringLiteral("ORIGEM")).setInteger(ATitulo.CODIGO);
    q.execute();
}

void TBaixaTitulo::Baixar(const TOperacaoBaixa& AOperacao, const TEdicaoBaixa& AEdicao, bool AComplementar)
{
    TransactionGuard guarda(FConexao);
    // Money through the register: the register read again under its lock, open, until the commit.
    if (AOperacao.CAIXA_BANCO == 0)
        TTravaCaixa::ExigirAberto(FConexao, nullptr, AOperacao.PAR_CAIXAID, AOperacao.EMPRESA);
    TTitulo titulo = travar(AOperacao);
    // Over the title the window showed only: what it decided from (the amount, whether to offer
    // a remainder) is compared with the row as it stands under the lock.
    const std::optional<TTituloLido>& lido = AOperacao.Lido;
    if (titulo.QUITADO == u"SIM") {
        if (lido && estado(lido->QUITADO) != u"SIM")
            throw TErroTituloMudou(MensagemEstadoMudou(lido->QUITADO, titulo.QUITADO));
        throw TErroBaixa(QStringLiteral("Documento já foi baixado"));
    }
    if (lido && estado(lido->QUITADO) != estado(titulo.QUITADO))
        throw TErroTituloMudou(MensagemEstadoMudou(lido->QUITADO, titulo.QUITADO));
    if (lido && lido->VALOR != titulo.VALOR)
        throw TErroTituloMudou(MensagemValorMudou(lido->VALOR, titulo.VALOR));
    gravarEdicao(AOperacao, titulo, AEdicao);
    lerConta(titulo);
    executarProcedimento(AOperacao, titulo, QStringLiteral("BAIXAR"));
    const Currency saldo = saldoComplementar(titulo, AEdicao);
    if (AComplementar && saldo > Currency(0)) {
        inserirComplementar(titulo, AEdicao, saldo);
        saldoDoComplementar(AOperacao, titulo);
    }
    antesDeConfirmar();
    guarda.commit();
}

void TBaixaTitulo::removerComplementar(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo)
{
    // By the link alone: document, date and party repeat between titles.
    Query q(FConexao, QStringLiteral("SELECT COALESCE(QUITADO, 'NAO') FROM %1\n"
                                     "WHERE EMPRESA = :EMPRESA AND ID_TITULO_ORIGEM = :ORIGEM\n"
                                     "WITH LOCK")
                          .arg(FTabela));
    q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    q.param(QStringLiteral("ORIGEM")).setInteger(ATitulo.CODIGO);
    bool existe = false;
    try {
        for (q.open(); !q.eof(); q.next()) {
            existe = true;
            if (q.field(0).asString().trimmed() == u"SIM")
                throw TErroBaixa(
                    QStringLiteral("A parcela complementar deste documento já foi baixada. Estorne-a antes."));
        }
    } catch (const DbError& e) {
        if (e.isLockConflict())
            throw TErroBaixa(MensagemTituloEmUso);
        throw;
    }
    q.close();
    if (existe)
        excluirComplementar(ATitulo);
}

void TBaixaTitulo::Estornar(const TOperacaoBaixa& AOperacao)
{
    TransactionGuard guarda(FConexao);
    // The cash a settlement took goes back into the user's register: locked while open, as every
    // writer of its movements takes it (the procedure refuses a closed one when it needs it).
    (void)TTravaCaixa::TravarAberto(FConexao, nullptr, AOperacao.PAR_CAIXAID, AOperacao.EMPRESA);
    // A title of a sale: the sale's row first, as its cancellation and its denial take it before
    // its titles, so the sale's situation the database reads for the reversal cannot change
    // under it.
    travarVenda(AOperacao);
    const TTitulo titulo = travar(AOperacao);
    if (titulo.QUITADO == u"CENCELADO")
        throw TErroBaixa(QStringLiteral("Documento cancelado com a sua venda: não há baixa a estornar."));
    if (titulo.QUITADO != u"SIM")
        throw TErroBaixa(QStringLiteral("Documento já está em aberto."));
    // Money goes back only the way it came: decided on the title as it stands under its lock.
    if (const QString recusa = recusaEstorno(titulo); !recusa.isEmpty())
        throw TErroBaixa(recusa);
    removerComplementar(AOperacao, titulo);
    executarProcedimento(AOperacao, titulo, QStringLiteral("ESTORNAR"));
    antesDeConfirmar();
    guarda.commit();
}
