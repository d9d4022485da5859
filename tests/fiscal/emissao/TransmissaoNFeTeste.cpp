/*
 * Prepares the fiscal shop for NF-e transmission tests and gives them readers of what a run left
 * behind. SetUp builds the database first, then the simulated counterpart, a product whose stored
 * rates match those recomputed at numbering, the payment forms, a PIX bank account and a DANFE
 * shown in preview. venda() saves an unnumbered NF-e that transmitir() sends with a chosen
 * internet answer. The readers then return sale columns, cash and bank rows, the NF-e sequence,
 * the messages shown and the documents held for a number, as joined strings that tests compare
 * whole.
 */
#include "tests/fiscal/emissao/TransmissaoNFeTeste.h"

#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/TFisMail.h"
#include "tests/support/TestPki.h"

void TransmissaoNFeTeste::SetUp()
{
    montar();
    autoridade = std::make_unique<A>(sefaz());
    // The rates the sale's item is written with (ICMS 18 %, PIS 1,65 %, COFINS 7,6 %), so that the
    // taxes computed again from the product before the number are the ones stored.
    produtoVenda = produto({{QStringLiteral("ID_CST_ICMS"), 0},
                            {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")},
                            {QStringLiteral("ALIQ_ICMS"), moeda("18")},
                            {QStringLiteral("ID_CST_PIS"), 1},
                            {QStringLiteral("ID_CST_COFINS"), 1},
                            {QStringLiteral("ALIQ_PIS"), moeda("1.65")},
                            {QStringLiteral("ALIQ_COFINS"), moeda("7.6")}});
    // Kept so venda() can map a payment kind such as "FPDINHEIRO" to its form code; an unknown
    // kind gives 0 through QMap::value.
    formas = formasDaLoja();
    contaPix = inserir(QStringLiteral("CONTA_CORRENTE"),
                       {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("NOME_CORRENTISTA"), QStringLiteral("PIX")}},
                       QStringLiteral("CODIGO"))
                   .toInt();
    // bancoDaVenda() labels a bank row "pix" only when its account equals this code.
    empresaColunas({{QStringLiteral("PIX_IDBANCO"), contaPix}, {QStringLiteral("PLA_CONTAS_VENDASPADRAO"), 11}});
    modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    // The DANFE goes to the preview instead of a printer.
    modulo().ConfigurarGeradorDANFE();
    // If the generator is not this report type, the cast yields null and the preview flag is left
    // as it was.
    if (auto* danfe = dynamic_cast<TFisNFeDANFeRelatorio*>(modulo().FisNFe1().DANFE()))
        danfe->MostrarPreview = true;
}

int TransmissaoNFeTeste::venda(const QString& tipo, const C& extra)
{
    C colunas = {{QStringLiteral("NUMERO_NOTAFISCAL"), 0},
                 {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                 {QStringLiteral("ID_CAIXA"), caixa()},
                 {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")},
                 {QStringLiteral("NFE_VALIDADO"), QStringLiteral("SIM")},
                 {QStringLiteral("ID_FORMAPAGTO"), formas.value(tipo)}};
    // The caller's columns go after the defaults.
    colunas << extra;
    return vendaNFe({{produtoVenda, "2", "10"}}, colunas, 0);
}

TransmissaoNFeTeste::Fim TransmissaoNFeTeste::transmitir(int codigo, bool internet)
{
    TTransmissaoNFe t(dm, modulo(), codigo);
    // Replacing the check lets a test choose an offline or online run without touching the
    // network.
    t.VerificarInternet = [internet] { return internet; };
    return t.Executar();
}

QString TransmissaoNFeTeste::coluna(int codigo, const QString& nome)
{
    // The column name is spliced into the SQL text, so callers pass fixed names only; trimming
    // makes padded values such as "302   " compare equal to "302".
    return primeiroCampo(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(nome), {{"V", codigo}})
        .asString()
        .trimmed();
}

QString TransmissaoNFeTeste::estado(int codigo)
{
    // Gives, for a contingency draft, a string like "CONTIGENCIA|7|NAO|1".
    return coluna(codigo, QStringLiteral("STATUS")) + u'|' + coluna(codigo, QStringLiteral("NFE_SITUACAOCODIGO")) + u'|'
           + coluna(codigo, QStringLiteral("NFE_TRANSMITIDO")) + u'|' + coluna(codigo, QStringLiteral("NUMERO_NOTAFISCAL"));
}

QStringList TransmissaoNFeTeste::caixaDaVenda(int codigo)
{
    QStringList linhas;
    Query q(dm.DBConexao, QStringLiteral("SELECT ESPECIE, TIPO_MOVIMENTO, VLR_CREDITO, HISTORICO, ID_CAIXA FROM "
                                         "CAIXA_MOVIMENTO WHERE ID_VENDA = :V ORDER BY CODIGO"));
    q.param(QStringLiteral("V")).setInteger(codigo);
    for (q.open(); !q.eof(); q.next())
        linhas << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asCurrency().toXml(2),
                           q.field(3).asString())
                      .arg(q.field(4).asInteger() == caixa() ? QStringLiteral("caixa") : QStringLiteral("outro"));
    return linhas;
}

QStringList TransmissaoNFeTeste::bancoDaVenda(int codigo)
{
    QStringList linhas;
    Query q(dm.DBConexao, QStringLiteral("SELECT CTA_CORRENTE, VLR_CREDITO, DOCUMENTO, HISTORICO FROM "
                                         "CONTA_CORRENTE_MOVIMENTO WHERE HISTORICO CONTAINING :H ORDER BY CODIGO"));
    // Bank rows carry no sale column, so they are found by their history text; the trailing " |"
    // stops sale 1 from also matching sale 12.
    q.param(QStringLiteral("H")).setString(QStringLiteral("CÓDIGO DA VENDA: %1 |").arg(codigo));
    for (q.open(); !q.eof(); q.next())
        linhas << QStringLiteral("%1|%2|%3|%4")
                      .arg(q.field(0).asInteger() == contaPix ? QStringLiteral("pix") : QStringLiteral("outra"),
                           q.field(1).asCurrency().toXml(2), q.field(2).asString(), q.field(3).asString());
    return linhas;
}

int TransmissaoNFeTeste::sequencia()
{
    return valorInteiro(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
}

QStringList TransmissaoNFeTeste::mostradas()
{
    QStringList textos;
    for (const auto& c : tela.messages())
        textos << c.text.section(QStringLiteral(", \r\n"), -1);
    return textos;
}

bool TransmissaoNFeTeste::mostrou(const QString& trecho)
{
    for (const QString& m : mostradas())
        if (m.contains(trecho))
            return true;
    return false;
}

void TransmissaoNFeTeste::configurarEmail(LocalSmtpServer& servidor)
{
    // The same user and password are written into the company's mail columns below, so the
    // program's login matches what the server expects.
    servidor.setCredentials("nfe@loja.com.br", "segredo");
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com.br' WHERE CODIGO = :C"), {{"C", cliente()}});
    empresaColunas({{QStringLiteral("EMAIL_SMTPHOST"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("EMAIL_SMTPPORTA"), servidor.port()},
                    {QStringLiteral("EMAIL_USUARIO"), QStringLiteral("nfe@loja.com.br")},
                    {QStringLiteral("EMAIL_SENHA"), QStringLiteral("segredo")},
                    {QStringLiteral("EMAIL_SSLTSL"), QStringLiteral("SIM")}});
}

QList<TransmissaoNFeTeste::A::TDocumento> TransmissaoNFeTeste::doNumero(int n)
{
    QList<A::TDocumento> lista;
    for (const A::TDocumento& d : autoridade->documentos())
        if (d.numero == n && d.modelo == 55)
            lista << d;
    return lista;
}

QString TransmissaoNFeTeste::estadoNoBanco(const ConnectionParams& params, int v)
{
    // A connection of its own lets the state be read after the program's connection is gone; both
    // the query and the connection are closed before returning.
    Connection c;
    c.open(params);
    // The same :V parameter fills both the subquery and the outer WHERE, giving e.g.
    // "DENEGADO|302|0".
    Query q(c, QStringLiteral("SELECT STATUS || '|' || COALESCE(NFE_SITUACAOCODIGO, '') || '|' || (SELECT COUNT(*) "
                              "FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V) FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(v);
    q.open();
    const QString r = q.field(0).asString().trimmed();
    q.close();
    c.close();
    return r;
}
