/*
 * Sets up the fiscal test shop and its rows, and turns sales into NF-e documents to be checked.
 * montar configures the company, the CFOP descriptions, a cash payment form and a fixed -03:00
 * time zone, and montarAssistente builds on it. Every helper writes its rows through inserir,
 * which binds values as :P0, :P1 and so on. vendaNFe writes the sale row, passes each item through
 * TCalculoImpostosNFe, writes the computed item row and then stores the totals. conferir and
 * errosEsquema sign a NotaFiscal and validate it against nfe_v4.00.xsd. montar must run before
 * vendaNFe or formaDinheiro, because FDinheiro is set there.
 */
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "fiscal/emissao/TCalculoImpostosNFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/TestPki.h"

using namespace ImpostosNFe;

void VendasFiscaisTeste::montarAssistente()
{
    // Uses montar's defaults: regime 3 with the reform switch off.
    montar();
    dm.NomeTerminal = QStringLiteral("CAIXA-01");
    // This is the same NCM code that produto() gives by default as ID_NCM, so products created
    // later find their NCM row.
    executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJAS')"));
    // 5102 matches the CFOP that vendaNFe writes on the sale and on every item.
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET CFOP = 5102 WHERE CODIGO = :C"), {{"C", cliente()}});
}

void VendasFiscaisTeste::montar(int regime, bool reforma)
{
    // The reform flag reaches the company row as the text SIM or NAO, not as a boolean.
    montarLoja({{"REGIME_TRIB", regime},
                {"GERA_REFORMA_TRIBUTARIA", reforma ? QStringLiteral("SIM") : QStringLiteral("NAO")},
                {"NOME_FANTASIA", QStringLiteral("LOJA MODELO")},
                {"INSC_ESTADUAL", QStringLiteral("110042490114")},
                {"TELEFONE", QStringLiteral("1133334444")},
                {"END_ENDERECO", QStringLiteral("AVENIDA PAULISTA")},
                {"END_NUMERO", QStringLiteral("1000")},
                {"END_BAIRRO", QStringLiteral("BELA VISTA")},
                {"END_CIDADE", QStringLiteral("SAO PAULO")},
                {"END_IDCIDADE", 3550308},
                {"END_CEP", QStringLiteral("01310-100")}});
    // UPDATE OR INSERT ... MATCHING (CODIGO) updates an existing CFOP row instead of failing on a
    // duplicate code, so montar can run over rows already present.
    for (const auto& [cfop, texto] : {std::pair{5102, "VENDA DE MERCADORIA ADQUIRIDA"},
                                      std::pair{6102, "VENDA DE MERCADORIA ADQUIRIDA FORA DO ESTADO"},
                                      std::pair{1202, "DEVOLUCAO DE VENDA"}, std::pair{5656, "VENDA DE COMBUSTIVEL"}})
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO) VALUES (:C, :D) MATCHING (CODIGO)"),
                 {{"C", cfop}, {"D", QString::fromLatin1(texto)}});
    // The CODIGO comes back through inserir's RETURNING. Until montar runs, FDinheiro stays 0, and
    // vendaNFe would store that 0 as ID_FORMAPAGTO.
    FDinheiro = inserir(QStringLiteral("CAD_FORMAPAGTO"),
                        {{QStringLiteral("NOME"), QStringLiteral("A VISTA")},
                         {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                         {QStringLiteral("TIPO_PAGAMENTO"), QStringLiteral("FPDINHEIRO")}},
                        QStringLiteral("CODIGO"))
                    .toInt();
    // The documents are written in Brasília's time.
    modulo().FisNFe1().Configuracoes().WebServices().setTimeZoneConf(
        {TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
}

void VendasFiscaisTeste::empresaColunas(const Colunas& colunas)
{
    // The column name is formatted into the SQL text and only the value is bound as :V. Each pair
    // becomes its own UPDATE, and only company 1 is changed.
    for (const auto& [coluna, v] : colunas) {
        Query q(dm.DBConexao, QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :V WHERE EMPRESA = 1").arg(coluna));
        ligarValor(q.param(QStringLiteral("V")), v);
        q.execute();
    }
    // The active company and terminal are set after every update, so the session sees the new
    // column values.
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
}

QMap<QString, int> VendasFiscaisTeste::formasDaLoja()
{
    // The map is keyed by TIPO_PAGAMENTO. QMap::insert replaces the value if a kind repeats.
    QMap<QString, int> formas;
    formas.insert(QStringLiteral("FPDINHEIRO"), formaDinheiro());
    // The PIX and cheque forms are created here with NOME equal to their kind. The four kinds
    // after them come from formaPagamento.
    for (const char* tipo : {"FPINSTANTANEO", "FPCHEQUE"})
        formas.insert(QString::fromLatin1(tipo),
                      inserir(QStringLiteral("CAD_FORMAPAGTO"),
                              {{QStringLiteral("NOME"), QString::fromLatin1(tipo)},
                               {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                               {QStringLiteral("TIPO_PAGAMENTO"), QString::fromLatin1(tipo)}},
                              QStringLiteral("CODIGO"))
                          .toInt());
    for (const char* tipo : {"FPCREDITOLOJA", "FBOLETO", "FPCARTAODEBITO", "FPCARTAOCREDITO"})
        formas.insert(QString::fromLatin1(tipo), formaPagamento(QString::fromLatin1(tipo)));
    return formas;
}

// Example: table T with columns A and B, and retorno CODIGO, builds "INSERT INTO T (A,B) VALUES
// (:P0,:P1) RETURNING CODIGO". The values are then bound by position.
QVariant VendasFiscaisTeste::inserir(const QString& tabela, const Colunas& colunas, const QString& retorno)
{
    QStringList nomes;
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i) {
        nomes << colunas[i].first;
        marcas << QStringLiteral(":P%1").arg(i);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(u','), marcas.join(u','));
    if (!retorno.isEmpty())
        sql += QStringLiteral(" RETURNING ") + retorno;
    Query q(dm.DBConexao, sql);
    for (int i = 0; i < colunas.size(); ++i)
        ligarValor(q.param(QStringLiteral("P%1").arg(i)), colunas[i].second);
    // Without retorno the statement is only executed and an invalid QVariant is returned. With it,
    // the RETURNING row is opened and its first field is returned.
    if (retorno.isEmpty()) {
        q.execute();
        return {};
    }
    q.open();
    return q.field(0).value();
}

void VendasFiscaisTeste::comprasComRetido(int caixa, int unidade, int substituto, int semSt)
{
    // One purchase with one item. baseST and valorST default to "0" so rows without ST figures can
    // leave them out.
    struct Compra
    {
        int empresa;
        int fornecedor;
        const char* data;
        const char* baixada;
        const char* cancelada;
        int produto;
        const char* quantidade;
        const char* fracao;
        const char* base;
        const char* retido;
        const char* substituto;
        const char* baseST = "0";
        const char* valorST = "0";
    };
    // Rows three to five use the high figures in company 2, unposted (baixada NAO) and
    // supplier-cancelled. The first row is 2 boxes with a fraction of 12, that is 24 units, so
    // VBCSTRET 240 works out to 10 per unit.
    const Compra compras[] = {
        {1, 1, "2025-06-01", "SIM", "NAO", caixa, "2", "12", "240", "43.2", "12"},
        {1, 2, "2025-07-01", "SIM", "NAO", unidade, "10", "0", "120", "21.6", "12"},
        {2, 1, "2025-08-01", "SIM", "NAO", caixa, "1", "12", "999", "999", "999"},
        {1, 1, "2025-09-01", "NAO", "NAO", caixa, "1", "12", "999", "999", "999"},
        {1, 1, "2025-10-01", "SIM", "SIM", caixa, "1", "12", "999", "999", "999"},
        {1, 1, "2025-06-15", "SIM", "NAO", substituto, "4", "0", "0", "0", "0", "80", "14.4"},
        {1, 2, "2025-06-20", "SIM", "NAO", semSt, "3", "0", "0", "0", "0"},
    };
    for (const Compra& c : compras) {
        // substituto and semSt default to 0, so their rows are skipped unless a product is given.
        if (c.produto <= 0)
            continue;
        // The purchase starts unposted and uncancelled so its item can be inserted. The real marks
        // are applied only after that.
        const int codigo = inserir(QStringLiteral("COMPRAS"),
                                   {{QStringLiteral("EMPRESA"), c.empresa},
                                    {QStringLiteral("FORNECEDOR"), c.fornecedor},
                                    {QStringLiteral("DATAENTRADA"), QString::fromLatin1(c.data)},
                                    {QStringLiteral("ATUALIZADO"), QStringLiteral("NAO")},
                                    {QStringLiteral("CANCELADA_FORNECEDOR"), QStringLiteral("NAO")}},
                                   QStringLiteral("CODIGO"))
                               .toInt();
        inserir(QStringLiteral("COMPRAS_ITENS"), {{QStringLiteral("CODIGO"), codigo},
                                                  {QStringLiteral("IDPRODUTO"), c.produto},
                                                  {QStringLiteral("ASSOCIAR_AUTO"), QStringLiteral("SIM")},
                                                  {QStringLiteral("PRODUTO"), QStringLiteral("FAB-60")},
                                                  {QStringLiteral("QUANTIDADE"), moeda(c.quantidade)},
                                                  {QStringLiteral("QTDE_FRACIONADO"), moeda(c.fracao)},
                                                  {QStringLiteral("VBCSTRET"), moeda(c.base)},
                                                  {QStringLiteral("VICMSSTRET"), moeda(c.retido)},
                                                  {QStringLiteral("VICMSSUBSTITUTO"), moeda(c.substituto)},
                                                  {QStringLiteral("VBCST"), moeda(c.baseST)},
                                                  {QStringLiteral("VICMSST"), moeda(c.valorST)}});
        // Posted, then cancelled, once the items are in (a posted purchase's items do not change).
        executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = :A WHERE CODIGO = :C"),
                 {{"A", QString::fromLatin1(c.baixada)}, {"C", codigo}});
        // This runs for every row. When the mark is NAO it writes the value the row already has.
        executar(QStringLiteral("UPDATE COMPRAS SET CANCELADA_FORNECEDOR = :K WHERE CODIGO = :C"),
                 {{"K", QString::fromLatin1(c.cancelada)}, {"C", codigo}});
    }
}

int VendasFiscaisTeste::produto(const Colunas& colunas)
{
    // Defaults for a product. Any column passed in replaces the default of the same name.
    Colunas todas = {{QStringLiteral("EMPRESA"), 1},
                     {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO TESTE")},
                     {QStringLiteral("PRC_VENDA"), moeda("10")},
                     {QStringLiteral("ID_NCM"), QStringLiteral("22030000")},
                     {QStringLiteral("ID_CST_ORIGEM"), 0}};
    // Every existing entry with the same name is removed; i-- rechecks the index shifted by
    // removeAt. The given pair is then appended. Example: {{"PRC_VENDA", 5}} drops the default 10
    // and adds 5 at the end.
    for (const auto& par : colunas) {
        for (int i = 0; i < todas.size(); ++i)
            if (todas[i].first == par.first)
                todas.removeAt(i--);
        todas << par;
    }
    return inserir(QStringLiteral("CAD_PRODUTOS"), todas, QStringLiteral("CODIGO")).toInt();
}

int VendasFiscaisTeste::vendaNFe(const QList<ItemVenda>& itens, const Colunas& venda, int numero)
{
    // Sale defaults. EMISSAO is today's date from the test clock, and FRETE is 9.
    Colunas colunas = {{QStringLiteral("EMPRESA"), 1},
                       {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                       {QStringLiteral("ID_CLIENTE"), cliente()},
                       {QStringLiteral("CFOP"), 5102},
                       {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                       {QStringLiteral("NUMERO_NOTAFISCAL"), numero},
                       {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA")},
                       {QStringLiteral("FINALIDADE"), QStringLiteral("0")},
                       {QStringLiteral("FRETE"), 9},
                       {QStringLiteral("ID_FORMAPAGTO"), FDinheiro}};
    // Same override rule as produto: a given column removes its default and is appended.
    for (const auto& par : venda) {
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].first == par.first)
                colunas.removeAt(i--);
        colunas << par;
    }
    // The sale row is written first, because every item row needs its CODIGO.
    const int codigo = inserir(QStringLiteral("VENDAS"), colunas, QStringLiteral("CODIGO")).toInt();

    TCalculoImpostosNFe calculo(dm.DBConexao);
    int numeroItem = 0;
    for (const ItemVenda& item : itens) {
        TItemNFe i;
        i.REFERENCIA_PRODUTO = QString::number(item.produto);
        i.ID_PRODUTO = item.produto;
        i.QUANTIDADE = dinheiro(item.quantidade);
        i.VLR_UNIT = dinheiro(item.unitario);
        i.DESCONTO = dinheiro(item.desconto);
        i.ICMS = dinheiro(item.icms);
        i.IDCSTPIS = item.cstPis;
        // The CST given for PIS is also used for COFINS.
        i.IDCSTCOFINS = item.cstPis;
        // Only CST 1 sets the rates 1.65 and 7.6. Any other CST leaves PPIS and PCOFINS at their
        // default.
        if (item.cstPis == 1) {
            i.PPIS = dinheiro("1.65");
            i.PCOFINS = dinheiro("7.6");
        }
        // Only these column names reach the calculator. Every other extra column goes to the row
        // alone.
        for (const auto& [coluna, v] : item.colunas) {
            if (coluna == QLatin1String("ALIQ_IBS_UF"))
                i.ALIQ_IBS_UF = v.value<Currency>();
            else if (coluna == QLatin1String("ALIQ_IBS_MUN"))
                i.ALIQ_IBS_MUN = v.value<Currency>();
            else if (coluna == QLatin1String("ALIQ_CBS"))
                i.ALIQ_CBS = v.value<Currency>();
            else if (coluna == QLatin1String("ALIQ_IS"))
                i.ALIQ_IS = v.value<Currency>();
            else if (coluna == QLatin1String("ID_CST_IBS_CBS"))
                i.ID_CST_IBS_CBS = v.toInt();
            else if (coluna == QLatin1String("IPI"))
                i.IPI = v.value<Currency>();
            else if (coluna == QLatin1String("VLR_OUTROS"))
                i.VLR_OUTROS = v.value<Currency>();
            else if (coluna == QLatin1String("ICMS_ST"))
                i.ICMS_ST = v.value<Currency>();
        }
        (void)calculo.CalcularItem(i);
        // Wraps a Currency in a QVariant so it can be bound by ligarValor.
        const auto m = [](Currency c) { return QVariant::fromValue(c); };
        // The row is built from the calculator's results. ITEM is numbered from 1 through the
        // pre-increment.
        Colunas linha = {{QStringLiteral("CODIGO"), codigo},
                         {QStringLiteral("ITEM"), ++numeroItem},
                         {QStringLiteral("EMPRESA"), 1},
                         {QStringLiteral("ID_PRODUTO"), item.produto},
                         {QStringLiteral("REFERENCIA_PRODUTO"), i.REFERENCIA_PRODUTO},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO %1").arg(numeroItem)},
                         {QStringLiteral("UND"), QStringLiteral("UN")},
                         {QStringLiteral("NCM"), QStringLiteral("2203.00.00")},
                         {QStringLiteral("CFOP"), 5102},
                         {QStringLiteral("QUANTIDADE"), m(i.QUANTIDADE)},
                         {QStringLiteral("VLR_UNIT"), m(i.VLR_UNIT)},
                         {QStringLiteral("DESCONTO"), m(i.DESCONTO)},
                         {QStringLiteral("VLR_DESCONTO"), m(i.VLR_DESCONTO)},
                         {QStringLiteral("VLR_TOTAL"), m(i.VLR_TOTAL)},
                         {QStringLiteral("VLR_OUTROS"), m(i.VLR_OUTROS)},
                         {QStringLiteral("ICMS"), m(i.ICMS)},
                         {QStringLiteral("BASE_ICMS"), m(i.BASE_ICMS)},
                         {QStringLiteral("VLR_ICMS"), m(i.VLR_ICMS)},
                         {QStringLiteral("ICMS_ST"), m(i.ICMS_ST)},
                         {QStringLiteral("BICMS_ST"), m(i.BICMS_ST)},
                         {QStringLiteral("VLR_ICMS_ST"), m(i.VLR_ICMS_ST)},
                         {QStringLiteral("IPI"), m(i.IPI)},
                         {QStringLiteral("BASE_IPI"), m(i.BASE_IPI)},
                         {QStringLiteral("VLR_IPI"), m(i.VLR_IPI)},
                         {QStringLiteral("IDCSTPIS"), i.IDCSTPIS},
                         {QStringLiteral("IDCSTCOFINS"), i.IDCSTCOFINS},
                         {QStringLiteral("PPIS"), m(i.PPIS)},
                         {QStringLiteral("PCOFINS"), m(i.PCOFINS)},
                         {QStringLiteral("BASE_PIS_ICMS"), m(i.BASE_PIS_ICMS)},
                         {QStringLiteral("VPIS"), m(i.VPIS)},
                         {QStringLiteral("BASE_COFINS_ICMS"), m(i.BASE_COFINS_ICMS)},
                         {QStringLiteral("VCOFINS"), m(i.VCOFINS)},
                         {QStringLiteral("ALIQ_IBS_UF"), m(i.ALIQ_IBS_UF)},
                         {QStringLiteral("ALIQ_IBS_MUN"), m(i.ALIQ_IBS_MUN)},
                         {QStringLiteral("ALIQ_CBS"), m(i.ALIQ_CBS)},
                         {QStringLiteral("ALIQ_IS"), m(i.ALIQ_IS)},
                         {QStringLiteral("VLR_BASE_IBS_CBS"), m(i.VLR_BASE_IBS_CBS)},
                         {QStringLiteral("VLR_IBS_UF"), m(i.VLR_IBS_UF)},
                         {QStringLiteral("VLR_IBS_MUN"), m(i.VLR_IBS_MUN)},
                         {QStringLiteral("VLR_CBS"), m(i.VLR_CBS)},
                         {QStringLiteral("VLR_BASE_IS"), m(i.VLR_BASE_IS)},
                         {QStringLiteral("VLR_IS"), m(i.VLR_IS)}};
        // Unlike the sale's override, an extra column here replaces a computed value in place and
        // keeps its position. A name not already in the row is appended. A rate such as ALIQ_CBS
        // therefore feeds the calculator and is written unchanged.
        for (const auto& par : item.colunas) {
            bool substituida = false;
            for (auto& existente : linha)
                if (existente.first == par.first) {
                    existente.second = par.second;
                    substituida = true;
                }
            if (!substituida)
                linha << par;
        }
        // No retorno is given, so the item insert is only executed.
        inserir(QStringLiteral("VENDAS_ITENS"), linha);
    }
    // Totals are stored once, after every item row is written.
    calculo.AtualizarTotais(codigo);
    return codigo;
}

QStringList VendasFiscaisTeste::errosEsquema(NotaFiscal& nota)
{
    // The signed XML is the one checked, so signing must come first.
    nota.Assinar();
    const TResultadoEsquema r = ValidarEsquemaNFe(nota.XMLAssinado().toUtf8(), QStringLiteral("nfe_v4.00.xsd"));
    // An empty list means the schema accepted the document.
    return r.Valido ? QStringList() : r.Mensagens;
}

void VendasFiscaisTeste::conferir(NotaFiscal& nota, const QString& nome, bool regras)
{
    // The signature must exist before anything else. The ASSERT below returns from this void
    // helper, which skips every later check.
    nota.Assinar();
    const QString assinado = nota.XMLAssinado();
    ASSERT_FALSE(assinado.isEmpty()) << nome.toStdString();

    // ZAVO_BINARY_DIR is a build-time macro joined to the literal. mkpath creates the missing
    // folders.
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/builders");
    QDir().mkpath(pasta);
    // Example: nome "Simples" gives <build>/test-output/builders/Simples-nfe.xml.
    const QString arquivo = pasta + u'/' + nome + QStringLiteral("-nfe.xml");
    QFile f(arquivo);
    // Truncate makes a rerun overwrite the file from the last run.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(assinado.toUtf8());
    f.close();

    const TResultadoEsquema esquema = ValidarEsquemaNFe(assinado.toUtf8(), QStringLiteral("nfe_v4.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << nome.toStdString() << ": " << esquema.Mensagens.join(u'\n').toStdString();
    // regras false expects the local rules to fail. The message shows their report either way.
    const bool passou = nota.ValidarRegrasdeNegocios();
    EXPECT_EQ(passou, regras) << nome.toStdString() << ": " << nota.ErroRegrasdeNegocios().toStdString();
    // xmlsec1 reads the file written above, which is why the write comes before every check.
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1())) << nome.toStdString();
}
