#include "finance/baixa/TBaixaTitulo.h"

#include "core/caixa/TOrdemTravas.h"
#include "core/caixa/TTravaCaixa.h"
#include "finance/baixa/TCalculoBaixa.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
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

const QString TBaixaTitulo::MensagemSemConta = QStringLiteral(
    "Informe uma conta analítica do Plano de Contas para este título (F8 em \"Plano de Contas\"): um grupo não "
    "tem linha no DRE. Nada foi baixado.");

namespace {

QString etiqueta(const QString& ATabela)
{
    return ATabela == u"FIN_CTAPAGAR" ? QStringLiteral("PAGAR") : QStringLiteral("RECEBER");
}

QString colunaElo(const QString& ATabela)
{
    return ATabela == u"FIN_CTAPAGAR" ? QStringLiteral("ID_CTAPAGAR") : QStringLiteral("ID_CTARECEBER");
}

} // namespace

bool TBaixaTitulo::SemConta(Connection& AConexao, const QString& ATabela, int ACodigo, std::optional<int> AConta)
{
    // An entry picked must be analytic (the search offers those only); with none picked, the
    // title's own decides.
    if (AConta) {
        Query conta(AConexao, QStringLiteral("SELECT 1 FROM PLANO_CONTAS_DETALHES P\n"
                                             "WHERE P.CODIGO = :CONTA AND TRIM(P.TIPO) = 'ANALITICA'"));
        conta.param(QStringLiteral("CONTA")).setInteger(*AConta);
        conta.open();
        return conta.eof();
    }
    Query q(AConexao, QStringLiteral("SELECT 1 FROM VIEW_TITULOS_SEM_CONTA V WHERE V.TABELA = :TABELA AND V.CODIGO = :CODIGO"));
    q.param(QStringLiteral("TABELA")).setString(etiqueta(ATabela));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    return !q.eof();
}

bool TBaixaTitulo::DocumentoReservado(const QString& ADocumento)
{
    const QString d = ADocumento.trimmed().toUpper();
    return d.startsWith(u"CTAPAGAR:") || d.startsWith(u"CTARECEBER:");
}

QString TBaixaTitulo::MensagemDocumentoReservado(const QString& ADocumento)
{
    return QStringLiteral("O documento \"%1\" tem a forma reservada às baixas de títulos (CTAPAGAR:n, CTARECEBER:n): "
                          "informe outro documento. Nada foi gravado.")
        .arg(ADocumento.trimmed());
}

bool TBaixaTitulo::EstornoMoveCaixa(Connection& AConexao, const QString& ATabela, int ACodigo)
{
    Query q(AConexao, QStringLiteral("SELECT FIRST 1 1 FROM CAIXA_MOVIMENTO M WHERE M.%1 = :CODIGO\n"
                                     "GROUP BY COALESCE(M.ESPECIE, 'DINHEIRO')\n"
                                     "HAVING SUM(COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0)) <> 0")
                          .arg(colunaElo(ATabela)));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    return !q.eof();
}

const QString TBaixaTitulo::MensagemTituloEmUso = TOrdemTravas::TextoOcupado(QStringLiteral("este título"));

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

int TBaixaTitulo::travarVenda(const TOperacaoBaixa& AOperacao)
{
    // The title's sale is known only from the title: read it, lock the sale, and the title's row
    // (locked next) is compared with it.
    Query venda(FConexao,
                QStringLiteral("SELECT COALESCE(%2, 0) AS IDVENDA FROM %1 WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                    .arg(FTabela, FColunaVenda));
    venda.param(QStringLiteral("CODIGO")).setInteger(AOperacao.CODIGO);
    venda.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    venda.open();
    const int idVenda = venda.eof() ? 0 : venda.field(QStringLiteral("IDVENDA")).asInteger();
    venda.close();
    // Another terminal cancelling or denying the sale holds it: its commit decides, and this
    // posting, run again, reads the title as that left it.
    if (idVenda > 0)
        (void)TOrdemTravas::TravarVenda(FConexao, nullptr, idVenda);
    if (FTabela == u"FIN_CTAPAGAR") {
        // A payable of a purchase: the purchase first, as its posting and its deletion take it,
        // so that two settlements of its payables (each rewriting its fractions of a cent) and
        // the purchase's own writes wait in one line.
        Query compra(FConexao, QStringLiteral("SELECT C.CODIGO FROM COMPRAS C\n"
                                              "WHERE C.CODIGO = (SELECT F.IDCOMPRA FROM FIN_CTAPAGAR F\n"
                                              "                  WHERE F.CODIGO = :CODIGO AND F.EMPRESA = :EMPRESA)\n"
                                              "WITH LOCK"));
        compra.param(QStringLiteral("CODIGO")).setInteger(AOperacao.CODIGO);
        compra.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
        TOrdemTravas::Nomeando(QStringLiteral("a compra deste título"), [&] {
            compra.open();
            compra.close();
        });
    }
    // Then the origin's titles whose fraction of a cent a settlement rewrites, by ascending code,
    // before the title itself (TOrdemTravas): read again under these locks below.
    const QMap<int, Currency> fracoes = ValoresEmCentavos(FConexao, FTabela, AOperacao.CODIGO);
    for (auto c = fracoes.cbegin(); c != fracoes.cend(); ++c) {
        Query t(FConexao, QStringLiteral("SELECT CODIGO FROM %1 WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA WITH LOCK")
                              .arg(FTabela));
        t.param(QStringLiteral("CODIGO")).setInteger(c.key());
        t.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
        TOrdemTravas::Nomeando(c.key() == AOperacao.CODIGO ? QStringLiteral("este título")
                                                           : QStringLiteral("o título %1").arg(c.key()),
                               [&] {
                                   t.open();
                                   t.close();
                               });
    }
    return idVenda;
}

QMap<int, Currency> TBaixaTitulo::ValoresEmCentavos(Connection& AConexao, const QString& ATabela, int ACodigo)
{
    const bool pagar = ATabela == u"FIN_CTAPAGAR";
    // The title and, when it belongs to a sale or a purchase (and is no remainder), the origin's
    // other titles but the remainders, in code order.
    const QString origem = pagar ? QStringLiteral("COALESCE(T.IDCOMPRA, 0) <> 0 AND S.IDCOMPRA = T.IDCOMPRA\n"
                                                  "  AND TRIM(COALESCE(S.ORIGEM, '')) = TRIM(COALESCE(T.ORIGEM, ''))")
                                 : QStringLiteral("COALESCE(T.IDVENDA, 0) <> 0 AND S.IDVENDA = T.IDVENDA");
    Query q(AConexao, QStringLiteral("SELECT S.CODIGO, S.VALOR FROM %1 T\n"
                                     "JOIN %1 S ON S.EMPRESA = T.EMPRESA AND (S.CODIGO = T.CODIGO OR (%2\n"
                                     "  AND COALESCE(T.COMPLEMENTAR, 'NAO') <> 'SIM' AND COALESCE(S.COMPLEMENTAR, 'NAO') <> 'SIM'))\n"
                                     "WHERE T.CODIGO = :CODIGO AND S.VALOR IS NOT NULL\n"
                                     "ORDER BY S.CODIGO")
                          .arg(pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER"), origem));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    QMap<int, Currency> valores;
    Currency soma;
    Currency somaEmCentavos;
    for (q.open(); !q.eof(); q.next()) {
        const Currency valor = q.field(1).asCurrency();
        if (TCalculoBaixa::ValorEmCentavos(valor) == valor)
            continue;
        soma += valor;
        const Currency ate = TCalculoBaixa::ValorEmCentavos(soma);
        valores.insert(q.field(0).asInteger(), ate - somaEmCentavos);
        somaEmCentavos = ate;
    }
    if (!valores.contains(ACodigo))
        return {};
    return valores;
}

Currency TBaixaTitulo::ValorMostrado(Connection& AConexao, const QString& ATabela, int ACodigo, Currency AGuardado)
{
    return ValoresEmCentavos(AConexao, ATabela, ACodigo).value(ACodigo, TCalculoBaixa::ValorEmCentavos(AGuardado));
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
    // Another terminal settles or reverses it right now; its commit decides.
    TOrdemTravas::Nomeando(QStringLiteral("este título"), [&] { q.open(); });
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
    // A row another terminal held until its commit is read again as it left it: the whole
    // settlement runs again from the start (never inside a caller's transaction).
    (void)retryOnConflict(FConexao, [&] {
        baixarUmaVez(AOperacao, AEdicao, AComplementar);
        return true;
    });
}

void TBaixaTitulo::baixarUmaVez(const TOperacaoBaixa& AOperacao, const TEdicaoBaixa& AEdicao, bool AComplementar)
{
    TransactionGuard guarda(FConexao);
    // In the order every path takes them (TOrdemTravas): the title's sale, the title, then the
    // register or the bank account its money goes into.
    const int idVenda = travarVenda(AOperacao);
    TTitulo titulo = travar(AOperacao);
    exigirMesmaVenda(titulo, idVenda);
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
    // The value as the window showed it (at the cent, the origin keeping its total), computed
    // again under the locks: a rewrite of fractions by another settlement changes no figure shown.
    const QMap<int, Currency> centavos = ValoresEmCentavos(FConexao, FTabela, AOperacao.CODIGO);
    const Currency agora = centavos.value(AOperacao.CODIGO, TCalculoBaixa::ValorEmCentavos(titulo.VALOR));
    if (lido && lido->VALOR != agora)
        throw TErroTituloMudou(MensagemValorMudou(lido->VALOR, agora));
    if (estado(titulo.QUITADO) != u"NAO")
        throw TErroBaixa(QStringLiteral("Documento %1: não há o que baixar.").arg(nomeEstado(titulo.QUITADO)));
    // The payment date the movement carries lies between the title's issue and today.
    if (AEdicao.DATA_PAGTO.isValid() && titulo.DATA.isValid() && AEdicao.DATA_PAGTO < titulo.DATA)
        throw TErroBaixa(QStringLiteral("Data de pagamento não pode ser menor que a data do documento"));
    if (AEdicao.DATA_PAGTO.isValid() && AEdicao.DATA_PAGTO > Clock::today())
        throw TErroBaixa(QStringLiteral("Data de pagamento não pode ser maior que a data de hoje"));
    // A value an older version stored with a fraction of a cent is settled at the cent, and the
    // title keeps that value: the procedure's checks, the remainder and a later reversal's
    // balance all read the figure the window showed. Its origin's other open titles of such
    // values take theirs at once, so that the origin's titles keep its total whichever is
    // settled first (the sale is locked above; each title is named if another terminal holds it).
    if (centavos.contains(AOperacao.CODIGO)) {
        for (auto c = centavos.cbegin(); c != centavos.cend(); ++c) {
            Query q(FConexao, QStringLiteral("UPDATE %1 SET VALOR = :VALOR, VALOR_SALDO = :VALOR\n"
                                             "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA AND COALESCE(QUITADO, 'NAO') = 'NAO'")
                                  .arg(FTabela));
            q.param(QStringLiteral("VALOR")).setCurrency(c.value());
            q.param(QStringLiteral("CODIGO")).setInteger(c.key());
            q.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
            TOrdemTravas::Nomeando(c.key() == AOperacao.CODIGO ? QStringLiteral("este título")
                                                               : QStringLiteral("o título %1").arg(c.key()),
                                   [&] { q.execute(); });
        }
        titulo.VALOR = centavos.value(AOperacao.CODIGO);
    }
    {
        // What is stored is what the window showed: the parts add up.
        TValoresBaixa partes;
        partes.DESCONTOVALOR = AEdicao.DESCONTOVALOR;
        partes.DESPESAS_JUROSVALOR = AEdicao.DESPESAS_JUROSVALOR;
        partes.DESPESAS_MULTA = AEdicao.DESPESAS_MULTA;
        partes.DESPESAS_CARTORIO = AEdicao.DESPESAS_CARTORIO;
        partes.DESPESAS_BOLETO = AEdicao.DESPESAS_BOLETO;
        partes.DESPESAS_TOTAL = AEdicao.DESPESAS_TOTAL;
        partes.VALOR_PAGO = AEdicao.VALOR_PAGO;
        if (const QString recusa = TCalculoBaixa::RecusaPartes(titulo.VALOR, partes); !recusa.isEmpty())
            throw TErroBaixa(recusa + QStringLiteral(" Nada foi baixado."));
    }
    // Money through the register: the register read again under its lock, open, until the commit.
    if (AOperacao.CAIXA_BANCO == 0)
        TTravaCaixa::ExigirAberto(FConexao, nullptr, AOperacao.PAR_CAIXAID, AOperacao.EMPRESA);
    // An entry picked for the settlement is an analytic one (a title an older version saved
    // without one is settled as it is, and listed until the user gives it one).
    if (AEdicao.ID_PLANO_CONTA && SemConta(FConexao, FTabela, titulo.CODIGO, AEdicao.ID_PLANO_CONTA)) {
        lerConta(titulo);
        if (titulo.ID_PLANO_CONTA != *AEdicao.ID_PLANO_CONTA)
            throw TErroBaixa(MensagemSemConta);
    }
    // Last, the bank account the money goes into or out of, here and by name: the procedure
    // writes its balance, and a held account is told as the account it is.
    if (AOperacao.CAIXA_BANCO == 1 && AEdicao.CONTA_CREDITO && *AEdicao.CONTA_CREDITO > 0)
        (void)TOrdemTravas::TravarContas(FConexao, nullptr, {*AEdicao.CONTA_CREDITO});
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

void TBaixaTitulo::exigirMesmaVenda(const TTitulo& ATitulo, int AVendaTravada) const
{
    // Read again under the title's lock: a title moved to another sale meanwhile is no longer the
    // one whose sale was locked first.
    if (ATitulo.IDVENDA != AVendaTravada)
        throw TErroTituloMudou(QStringLiteral("Este título mudou de venda em outro terminal depois que a janela o abriu "
                                              "(era da venda %1, agora é da venda %2).")
                                   .arg(AVendaTravada)
                                   .arg(ATitulo.IDVENDA));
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
    TOrdemTravas::Nomeando(QStringLiteral("a parcela complementar deste título"), [&] {
        for (q.open(); !q.eof(); q.next()) {
            existe = true;
            if (q.field(0).asString().trimmed() == u"SIM")
                throw TErroBaixa(
                    QStringLiteral("A parcela complementar deste documento já foi baixada. Estorne-a antes."));
        }
    });
    q.close();
    if (existe)
        excluirComplementar(ATitulo);
    // The mark of a remainder an older version made (only its unpaid value, see the income
    // statement's titles) goes with it: a settlement made again leaves a remainder of today's rule.
    Query antigo(FConexao, QStringLiteral("UPDATE %1 SET RESTO_SEM_ENCARGOS = NULL\n"
                                          "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO AND RESTO_SEM_ENCARGOS IS NOT NULL")
                               .arg(FTabela));
    antigo.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
    antigo.param(QStringLiteral("CODIGO")).setInteger(ATitulo.CODIGO);
    antigo.execute();
}

void TBaixaTitulo::Estornar(const TOperacaoBaixa& AOperacao)
{
    (void)retryOnConflict(FConexao, [&] {
        estornarUmaVez(AOperacao);
        return true;
    });
}

void TBaixaTitulo::estornarUmaVez(const TOperacaoBaixa& AOperacao)
{
    TransactionGuard guarda(FConexao);
    // In the order every path takes them (TOrdemTravas): the title's sale first, as its
    // cancellation and its denial take it before its titles, so the sale's situation the database
    // reads for the reversal cannot change under it; then the title and its remainder; then the
    // register the cash goes back into (locked while open, as every writer of its movements takes
    // it: the procedure refuses a closed one when it needs it) and, last, a bank account.
    const int idVenda = travarVenda(AOperacao);
    const TTitulo titulo = travar(AOperacao);
    exigirMesmaVenda(titulo, idVenda);
    if (titulo.QUITADO == u"CENCELADO")
        throw TErroBaixa(QStringLiteral("Documento cancelado com a sua venda: não há baixa a estornar."));
    if (titulo.QUITADO != u"SIM")
        throw TErroBaixa(QStringLiteral("Documento já está em aberto."));
    // Money goes back only the way it came: decided on the title as it stands under its lock.
    if (const QString recusa = recusaEstorno(titulo); !recusa.isEmpty())
        throw TErroBaixa(recusa);
    removerComplementar(AOperacao, titulo);
    (void)TTravaCaixa::TravarAberto(FConexao, nullptr, AOperacao.PAR_CAIXAID, AOperacao.EMPRESA);
    {
        // The accounts the settlement's bank movements restore, by name.
        Query contas(FConexao, QStringLiteral("SELECT DISTINCT CTA_CORRENTE FROM CONTA_CORRENTE_MOVIMENTO\n"
                                              "WHERE %1 = :CODIGO AND EMPRESA = :EMPRESA")
                                   .arg(FTabela == u"FIN_CTAPAGAR" ? QStringLiteral("ID_CTAPAGAR")
                                                                   : QStringLiteral("ID_CTARECEBER")));
        contas.param(QStringLiteral("CODIGO")).setInteger(titulo.CODIGO);
        contas.param(QStringLiteral("EMPRESA")).setInteger(AOperacao.EMPRESA);
        QList<int> lista;
        for (contas.open(); !contas.eof(); contas.next())
            lista << contas.field(0).asInteger();
        contas.close();
        if (!lista.isEmpty())
            (void)TOrdemTravas::TravarContas(FConexao, nullptr, lista);
    }
    executarProcedimento(AOperacao, titulo, QStringLiteral("ESTORNAR"));
    antesDeConfirmar();
    guarda.commit();
}
