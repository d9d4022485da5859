// What the authority would refuse is refused before the number: NF-e drafts written and sent
// through the wizard's logic against the strict simulated authority (which holds rules 694, 328
// and 806 too), one row per case of the destination state's share, a return's CFOP on a sale, the
// CEST of a substitution and an item whose product changed its ICMS situation after it was
// entered. Each is refused before a number is taken, naming what to correct, or authorised with
// its sums adding up on the XML written.

#include <optional>

#include <gtest/gtest.h>

#include <QFile>

#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Checkpoint.h"
#include "platform/print/ReportOutput.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/LeitorXmlAutoridade.h"

namespace {

using A = TAutoridadeSimulada;

enum class TEsperado {
    Autorizada,     // accepted by the authority
    RecusadaAntes,  // refused by "F3 | Transmitir" before a number is taken
    RecusadaNoItem, // the product refused as it is added to the draft
};

// What changes between the draft's save and "F3 | Transmitir".
enum class TDepois {
    Nada,
    SemCEST,         // the product and the item row (as an older version wrote it) lose the CEST
    CESTSoNoProduto, // the item row was written without the CEST the product has now
    CST40,           // the product moves from CST 00 to 40
    CST00,           // the product moves from CST 40 to 00
    Numerada,        // as SemCEST, on a draft an older version numbered (7) and never sent
};

struct TLinha
{
    const char* nome;
    int regime = 3;
    int cst = 0;
    int csosn = 102;
    const char* cest = "0300700";
    const char* uf = "SP";
    const char* contribuinte = ""; // CONTRIBUINTE_ICMS
    const char* ie = "";           // INSC_ESTADUAL, as an older version saved it (untouched when "")
    int cfopVenda = 0;             // the product's and customer's CFOP within the state (0: 5102)
    std::optional<bool> trocarCFOP = std::nullopt;
    std::optional<bool> recalcular = std::nullopt; // the answer to "calcular de novo os impostos"
    TDepois depois = TDepois::Nada;
    TEsperado esperado = TEsperado::Autorizada;
    const char* trecho = "";       // what the refusal names
    const char* cfop = "5102";     // the item's CFOP in the authorised document
    const char* vICMS = "";        // the document's ICMSTot.vICMS, where the row names it
    bool comICMS = false;          // the document declares a base and an ICMS above 0
    bool ibpt = false;             // the product's NCM has its tax-burden rates (13,45 % and 18 %)
};

class AssistenteRecusas : public AssistenteNFeTeste
{
protected:
    void cliente(const TLinha& c)
    {
        const bool sp = QString::fromLatin1(c.uf) == u"SP";
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET END_UF = :U, END_IDCIDADE = :M, END_CIDADE = :N, "
                                "CONTRIBUINTE_ICMS = NULLIF(:C, '') WHERE CODIGO = :K"),
                 {{"U", QString::fromLatin1(c.uf)},
                  {"M", sp ? 3550308 : 3304557},
                  {"N", sp ? QStringLiteral("SAO PAULO") : QStringLiteral("RIO DE JANEIRO")},
                  {"C", QString::fromLatin1(c.contribuinte)},
                  {"K", AssistenteNFeTeste::cliente()}});
        if (*c.ie)
            executar(QStringLiteral("UPDATE CAD_CLIENTES SET INSC_ESTADUAL = :I WHERE CODIGO = :K"),
                     {{"I", QString::fromLatin1(c.ie)}, {"K", AssistenteNFeTeste::cliente()}});
    }

    // The draft as the wizard writes it; 0 when the product was refused.
    int rascunhoDe(TFrmCadNFeLogica& l, bool devolucao = false, int descontoPorCento = 0)
    {
        l.NovaNFe();
        l.QryVenda().setValue(QStringLiteral("ID_CLIENTE"), AssistenteNFeTeste::cliente());
        l.ClienteAlterado();
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formas.value(QStringLiteral("FPDINHEIRO")));
        if (devolucao) {
            l.QryVenda().setValue(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
            l.QryVenda().setValue(QStringLiteral("OPERACAO"), QStringLiteral("ENTRADA"));
            l.QryVenda().setValue(QStringLiteral("CHAVE_NFE_REFERENCIADA"),
                                  QStringLiteral("35250112345678000195550010000000011000000017"));
        }
        EXPECT_TRUE(l.ProximoCabecalho()) << mostradas().join(u'\n').toStdString();
        if (!l.AdicionarProduto(QStringLiteral("CERV1"), cerveja, QStringLiteral("CERVEJA")))
            return 0;
        EXPECT_TRUE(l.AlterarItem(0, QStringLiteral("QUANTIDADE"), 3)) << mostradas().join(u'\n').toStdString();
        if (descontoPorCento > 0) {
            EXPECT_TRUE(l.AlterarItem(0, QStringLiteral("DESCONTO"), descontoPorCento))
                << mostradas().join(u'\n').toStdString();
        }
        EXPECT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
        return l.Venda();
    }

    std::optional<A::TDocumento> documentoDaVenda(int v)
    {
        const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
        for (const A::TDocumento& d : autoridade->documentos())
            if (d.modelo == 55 && d.chave == chave)
                return d;
        return std::nullopt;
    }

    static Currency dinheiro(const QString& texto)
    {
        return texto.isEmpty() ? Currency() : Currency::fromXml(texto).value_or(Currency(-1));
    }
    static Currency soma(const LeitorXmlAutoridade& xml, const char* caminho)
    {
        Currency total;
        for (const QString& t : xml.todos(caminho))
            total += dinheiro(t);
        return total;
    }

    // The last printout previewed, as a PDF kept under test-output/danfe/<nome>: its path.
    QString ultimaImpressao(const QString& nome)
    {
        const QString arquivo = leitura_pdf::PastaSaida(nome) + QStringLiteral("/documento.pdf");
        QFile f(arquivo);
        if (previa.shown().isEmpty() || !f.open(QIODevice::WriteOnly))
            return {};
        f.write(ReportPdfBytes(previa.shown().last().document));
        f.close();
        return arquivo;
    }
    // The DANFE of the sale's stored XML printed again, as the list's reprint prints it.
    QString reimpressao(int v, const QString& nome)
    {
        TFisNFe& fis = modulo().FisNFe1();
        fis.NotasFiscais().Clear();
        EXPECT_TRUE(fis.NotasFiscais().LoadFromFile(coluna(v, QStringLiteral("NFE_ARQUIVO"))));
        fis.NotasFiscais().Imprimir();
        return ultimaImpressao(nome);
    }
};

class RecusadoAntesDoNumero : public AssistenteRecusas, public ::testing::WithParamInterface<TLinha>
{
};

class RecusadoAntesDoNumeroImpressao : public AssistenteRecusas
{
};

TEST_P(RecusadoAntesDoNumero, OuAutorizadoComoEscrito)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const TLinha& c = GetParam();
    if (c.regime != 3)
        empresaColunas({{QStringLiteral("REGIME_TRIB"), c.regime}});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :C, ID_CSOSN_ICMS = :S, ALIQ_ICMS = 18, "
                            "ID_CEST = NULLIF(:E, '') WHERE CODIGO = :P"),
             {{"C", c.cst}, {"S", c.csosn}, {"E", QString::fromLatin1(c.cest)}, {"P", cerveja}});
    if (c.cfopVenda > 0) {
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO) VALUES (:C, 'DEVOLUCAO DE VENDA') "
                                "MATCHING (CODIGO)"),
                 {{"C", c.cfopVenda}});
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = :C WHERE CODIGO = :P"),
                 {{"C", c.cfopVenda}, {"P", cerveja}});
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET CFOP = :C WHERE CODIGO = :K"),
                 {{"C", c.cfopVenda}, {"K", AssistenteNFeTeste::cliente()}});
    }
    cliente(c);
    if (c.ibpt)
        executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, "
                                "ALIQ_MUNICIPAL) VALUES ('22030000', '', 13.45, 24.5, 18, 2.25)"));

    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    const int v = rascunhoDe(l);
    if (c.esperado == TEsperado::RecusadaNoItem) {
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(mostrou(QString::fromUtf8(c.trecho))) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("CERVEJA"))) << "the refusal names the product";
        return;
    }
    ASSERT_GT(v, 0) << mostradas().join(u'\n').toStdString();
    switch (c.depois) {
    case TDepois::Nada:
        break;
    case TDepois::SemCEST:
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CEST = NULL WHERE CODIGO = :P"), {{"P", cerveja}});
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET CEST = NULL WHERE CODIGO = :V"), {{"V", v}});
        break;
    case TDepois::CESTSoNoProduto:
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET CEST = NULL WHERE CODIGO = :V"), {{"V", v}});
        break;
    case TDepois::CST40:
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 40 WHERE CODIGO = :P"), {{"P", cerveja}});
        break;
    case TDepois::CST00:
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 0 WHERE CODIGO = :P"), {{"P", cerveja}});
        break;
    case TDepois::Numerada:
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CEST = NULL WHERE CODIGO = :P"), {{"P", cerveja}});
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET CEST = NULL WHERE CODIGO = :V"), {{"V", v}});
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 7 WHERE CODIGO = :V"), {{"V", v}});
        break;
    }

    const int antes = sequencia();
    tela.clear();
    if (c.trocarCFOP)
        tela.answer(*c.trocarCFOP);
    if (c.recalcular)
        tela.answer(*c.recalcular);
    if (c.esperado == TEsperado::Autorizada)
        tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
    const TFimTransmissao fim = l.Transmitir();
    const QString mensagens = mostradas().join(u'\n');

    if (c.esperado == TEsperado::RecusadaAntes) {
        EXPECT_NE(fim, TFimTransmissao::Concluida);
        EXPECT_TRUE(mensagens.contains(QString::fromUtf8(c.trecho))) << mensagens.toStdString();
        // A draft numbered before keeps its number, and is told so.
        const bool numerada = c.depois == TDepois::Numerada;
        EXPECT_TRUE(mensagens.contains(numerada ? QStringLiteral("continua com o nº 7") : QStringLiteral("Nada foi numerado")))
            << mensagens.toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), numerada ? QStringLiteral("7") : QStringLiteral("0"));
        EXPECT_EQ(sequencia(), antes);
        EXPECT_EQ(envios(), 0);
        return;
    }

    ASSERT_EQ(fim, TFimTransmissao::Concluida) << mensagens.toStdString();
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value()) << mensagens.toStdString();
    EXPECT_EQ(d->cStat, 100);
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:det/n:prod/n:CFOP"), QString::fromLatin1(c.cfop));
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:det/n:prod/n:CEST"), QString::fromLatin1(c.cest));
    // The totals as the XML adds its items up.
    EXPECT_EQ(soma(xml, "/n:NFe/n:infNFe/n:det/n:imposto/n:ICMS/*/n:vBC"),
              dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vBC")));
    EXPECT_EQ(soma(xml, "/n:NFe/n:infNFe/n:det/n:imposto/n:ICMS/*/n:vICMS"),
              dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vICMS")));
    if (*c.vICMS) {
        EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vICMS"), QString::fromLatin1(c.vICMS));
    }
    // The tax burden: the federal and state shares of the item's gross, as the counter's items
    // carry them; none without the NCM's rates.
    const Currency vProd = dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vProd"));
    const Currency carga = c.ibpt ? Currency::multiplicarDividirABNT(vProd, Currency::fromText(QStringLiteral("13,45")), Currency(100), 2)
                                        + Currency::multiplicarDividirABNT(vProd, Currency(18), Currency(100), 2)
                                  : Currency();
    EXPECT_EQ(dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vTotTrib")), carga) << d->xml.toStdString();
    EXPECT_EQ(soma(xml, "/n:NFe/n:infNFe/n:det/n:imposto/n:vTotTrib"), carga);
    if (c.comICMS) {
        EXPECT_GT(dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vBC")), Currency()) << d->xml.toStdString();
        EXPECT_GT(dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vICMS")), Currency()) << d->xml.toStdString();
    }
}

using E = TEsperado;
using D = TDepois;

const TLinha Linhas[] = {
    // The destination state's share (694): owed on a sale to a final consumer of another state
    // who pays no ICMS, by a company outside the plain Simples Nacional.
    {.nome = "PartilhaNaoContribuinteDeOutroEstado", .uf = "RJ", .esperado = E::RecusadaAntes,
     .trecho = "partilha do ICMS (DIFAL) do estado RJ"},
    {.nome = "PartilhaNoSimplesNacional", .regime = 1, .uf = "RJ", .cfop = "6102"},
    {.nome = "PartilhaIsentoDeOutroEstado", .uf = "RJ", .contribuinte = "2", .cfop = "6102"},
    // A contributor's state registration (210): one the customer register would not take, saved
    // by an older version, is refused naming the field.
    {.nome = "IEDoContribuinteInvalida", .contribuinte = "1", .ie = "110042490115", .esperado = E::RecusadaAntes,
     .trecho = "inscrição estadual 110042490115, que não é válida para o estado SP"},
    {.nome = "IEDoContribuinteValida", .contribuinte = "1", .ie = "110042490114"},
    // A return's CFOP on a sale (328): offered the sale's, or refused.
    {.nome = "CFOPDeDevolucaoTrocado", .cfopVenda = 5202, .trocarCFOP = true},
    {.nome = "CFOPDeDevolucaoMantido", .cfopVenda = 5202, .trocarCFOP = false, .esperado = E::RecusadaAntes,
     .trecho = "item 1 (CERVEJA): o CFOP 5202 é de devolução, e a NF-e não é de devolução"},
    // The CEST of a substitution (806): refused at entry without it, carried with it.
    {.nome = "CST60SemCEST", .cst = 60, .cest = "", .esperado = E::RecusadaNoItem, .trecho = "CEST"},
    {.nome = "CST10SemCEST", .cst = 10, .cest = "", .esperado = E::RecusadaNoItem, .trecho = "CEST"},
    {.nome = "CSOSN500SemCEST", .regime = 1, .csosn = 500, .cest = "", .esperado = E::RecusadaNoItem,
     .trecho = "CEST"},
    {.nome = "CSOSN201SemCEST", .regime = 1, .csosn = 201, .cest = "", .esperado = E::RecusadaNoItem,
     .trecho = "CEST"},
    {.nome = "CST60ComCEST", .cst = 60},
    {.nome = "CSOSN500ComCEST", .regime = 1, .csosn = 500},
    {.nome = "CST00SemCEST", .cst = 0, .cest = ""},
    // The tax burden of an item typed in the wizard.
    {.nome = "CargaTributariaDoIBPT", .ibpt = true},
    // A draft whose rows an older version wrote: the item without the CEST.
    {.nome = "RascunhoAntigoSemCEST", .cst = 60, .depois = D::SemCEST, .esperado = E::RecusadaAntes,
     .trecho = "CEST"},
    {.nome = "RascunhoAntigoCESTDoProduto", .cst = 60, .depois = D::CESTSoNoProduto},
    {.nome = "RascunhoNumeradoAntesSemCEST", .cst = 60, .depois = D::Numerada, .esperado = E::RecusadaAntes,
     .trecho = "CEST"},
    // The product changed its ICMS situation while the draft waited: the item's taxes computed
    // again from the product as it is now, or the draft refused naming the item.
    {.nome = "ProdutoMudouParaCST40Recalculado", .cst = 0, .recalcular = true, .depois = D::CST40,
     .vICMS = "0.00"},
    {.nome = "ProdutoMudouParaCST40Mantido", .cst = 0, .recalcular = false, .depois = D::CST40,
     .esperado = E::RecusadaAntes, .trecho = "item 1 (CERVEJA): base "},
    {.nome = "ProdutoMudouDeCST40Recalculado", .cst = 40, .recalcular = true, .depois = D::CST00, .comICMS = true},
    {.nome = "ProdutoMudouDeCST40Mantido", .cst = 40, .recalcular = false, .depois = D::CST00,
     .esperado = E::RecusadaAntes, .trecho = "pelo cadastro atual do produto, base "},
};

std::string NomeDaLinha(const ::testing::TestParamInfo<TLinha>& ALinha)
{
    return ALinha.param.nome;
}

INSTANTIATE_TEST_SUITE_P(RecusadoAntesDoNumero, RecusadoAntesDoNumero, ::testing::ValuesIn(Linhas), NomeDaLinha);

// Simples Nacional declared as computed: each CSOSN with and without what it needs (the
// company's credit rate, the product's ICMS rate and substitution margin), refused at entry or
// before the number naming the setting or field, or authorised with its group's amounts on the
// XML written; a CRT 4 company as a CRT 1 one; a normal-regime substitution from the product's
// margin, and a draft an older version saved without it. The item: three beers at 10,00 (30,00).
struct TLinhaSimples
{
    const char* nome;
    int csosn = 102;
    int regime = 1;            // REGIME_TRIB
    int cst = -1;              // the product's CST (normal regime), untouched when -1
    const char* credito = "";  // the company's credit rate (ALIQ_CREDITO_SN) as the session loads it, empty when ""
    const char* creditoNoBanco = ""; // written to the column after the session loaded, without reloading it
    const char* aliquota = "18"; // the product's ALIQ_ICMS
    const char* mva = "";        // the product's "MVA (%)" (ALIQ_ICMS1)
    int desconto = 0;            // the item's discount, per cent, typed in the wizard
    const char* outros = "";     // the item's other charges (VLR_OUTROS), as a row written elsewhere
    bool creditoApagadoDepois = false; // the column emptied between the draft's save and F3 (session untouched)
    bool semMargemNoItem = false; // the item as an older version saved it: no margin, no substitution
    std::optional<bool> recalcular = std::nullopt; // the answer to "calcular de novo os impostos"
    TEsperado esperado = TEsperado::Autorizada;
    const char* trecho = "";
    const char* naoDiz = ""; // what the refusal must not say
    // The group's amounts in the XML ("" where the group has no such element).
    const char* vCredICMSSN = "";
    const char* vBCST = "";
    const char* vICMSST = "";
    const char* vBC = "";
    const char* vICMS = "";
};

class RecusadoAntesDoNumeroSimples : public AssistenteRecusas, public ::testing::WithParamInterface<TLinhaSimples>
{
};

TEST_P(RecusadoAntesDoNumeroSimples, OuDeclaradoComoCalculado)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const TLinhaSimples& c = GetParam();
    empresaColunas({{QStringLiteral("REGIME_TRIB"), c.regime},
                    {QStringLiteral("ALIQ_CREDITO_SN"), *c.credito ? moeda(c.credito) : QVariant()}});
    if (*c.creditoNoBanco)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET ALIQ_CREDITO_SN = :A WHERE EMPRESA = 1"),
                 {{"A", moeda(c.creditoNoBanco)}});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = :S, ALIQ_ICMS = :A, ALIQ_ICMS1 = :M, "
                            "ID_CEST = '0300700' WHERE CODIGO = :P"),
             {{"S", c.csosn}, {"A", moeda(c.aliquota)}, {"M", *c.mva ? moeda(c.mva) : QVariant()}, {"P", cerveja}});
    if (c.cst >= 0)
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :C WHERE CODIGO = :P"),
                 {{"C", c.cst}, {"P", cerveja}});

    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    const int v = rascunhoDe(l, false, c.desconto);
    if (c.esperado == TEsperado::RecusadaNoItem) {
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(mostrou(QString::fromUtf8(c.trecho))) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("CERVEJA"))) << "the refusal names the product";
        return;
    }
    ASSERT_GT(v, 0) << mostradas().join(u'\n').toStdString();
    if (c.creditoApagadoDepois)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET ALIQ_CREDITO_SN = NULL WHERE EMPRESA = 1"));
    if (*c.outros)
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET VLR_OUTROS = :O WHERE CODIGO = :V"),
                 {{"O", moeda(c.outros)}, {"V", v}});
    if (c.semMargemNoItem)
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET ICMS_ST = NULL, BICMS_ST = 0, VLR_ICMS_ST = 0 WHERE CODIGO = :V"),
                 {{"V", v}});

    const int antes = sequencia();
    tela.clear();
    if (c.recalcular)
        tela.answer(*c.recalcular);
    if (c.esperado == TEsperado::Autorizada)
        tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
    const TFimTransmissao fim = l.Transmitir();
    const QString mensagens = mostradas().join(u'\n');
    if (*c.naoDiz) {
        EXPECT_FALSE(mensagens.contains(QString::fromUtf8(c.naoDiz))) << mensagens.toStdString();
    }
    if (c.esperado == TEsperado::RecusadaAntes) {
        EXPECT_NE(fim, TFimTransmissao::Concluida);
        EXPECT_TRUE(mensagens.contains(QString::fromUtf8(c.trecho))) << mensagens.toStdString();
        EXPECT_TRUE(mensagens.contains(QStringLiteral("Nada foi numerado"))) << mensagens.toStdString();
        EXPECT_EQ(sequencia(), antes);
        EXPECT_EQ(envios(), 0);
        return;
    }
    ASSERT_EQ(fim, TFimTransmissao::Concluida) << mensagens.toStdString();
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value()) << mensagens.toStdString();
    EXPECT_EQ(d->cStat, 100);
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    const auto noGrupo = [&xml](const char* campo) {
        return xml.texto((QStringLiteral("/n:NFe/n:infNFe/n:det/n:imposto/n:ICMS/*/n:") + QLatin1String(campo))
                             .toUtf8()
                             .constData());
    };
    if (c.cst >= 0) {
        EXPECT_EQ(noGrupo("CST"), QStringLiteral("%1").arg(c.cst, 2, 10, QLatin1Char('0')));
    } else {
        EXPECT_EQ(noGrupo("CSOSN"), QString::number(c.csosn));
    }
    EXPECT_EQ(noGrupo("vCredICMSSN"), QString::fromLatin1(c.vCredICMSSN)) << d->xml.toStdString();
    if (*c.vCredICMSSN) {
        EXPECT_EQ(dinheiro(noGrupo("pCredSN")), dinheiro(QString::fromLatin1(*c.creditoNoBanco ? c.creditoNoBanco : c.credito)));
    }
    EXPECT_EQ(noGrupo("vBCST"), QString::fromLatin1(c.vBCST)) << d->xml.toStdString();
    EXPECT_EQ(noGrupo("vICMSST"), QString::fromLatin1(c.vICMSST));
    EXPECT_EQ(noGrupo("vBC"), QString::fromLatin1(c.vBC)) << d->xml.toStdString();
    EXPECT_EQ(noGrupo("vICMS"), QString::fromLatin1(c.vICMS));
    // The totals as the XML adds its items up, the substitution and the other charges inside vNF.
    const auto total = [&xml](const char* campo) {
        return dinheiro(xml.texto((QStringLiteral("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:") + QLatin1String(campo))
                                      .toUtf8()
                                      .constData()));
    };
    EXPECT_EQ(total("vBC"), dinheiro(QString::fromLatin1(c.vBC)));
    EXPECT_EQ(total("vICMS"), dinheiro(QString::fromLatin1(c.vICMS)));
    EXPECT_EQ(total("vBCST"), dinheiro(QString::fromLatin1(c.vBCST)));
    EXPECT_EQ(total("vST"), dinheiro(QString::fromLatin1(c.vICMSST)));
    EXPECT_EQ(total("vOutro"), dinheiro(QString::fromLatin1(c.outros)));
    EXPECT_EQ(total("vNF"), total("vProd") - total("vDesc") + total("vST") + total("vOutro"));
}

using ES = TEsperado;

const TLinhaSimples LinhasSimples[] = {
    // The credit: the company's rate on the item's value (2,56 % of 30,00 is 0,768).
    {.nome = "CSOSN101ComCredito", .csosn = 101, .credito = "2.56", .vCredICMSSN = "0.77"},
    {.nome = "CSOSN101SemCredito", .csosn = 101, .esperado = ES::RecusadaNoItem,
     .trecho = "Alíquota do crédito de ICMS (Simples Nacional"},
    // The rate as the settings hold it at F3, not as this computer loaded them: emptied since,
    // the draft is refused; typed since, it is the one declared.
    {.nome = "CSOSN101CreditoApagadoDepois", .csosn = 101, .credito = "2.56", .creditoApagadoDepois = true,
     .esperado = ES::RecusadaAntes, .trecho = "Alíquota do crédito de ICMS (Simples Nacional"},
    {.nome = "CSOSN101CreditoInformadoEmOutroComputador", .csosn = 101, .creditoNoBanco = "3.1",
     .vCredICMSSN = "0.93"},
    // The substitution: 30,00 raised 40 % is 42,00; at 18 % 7,56 less the operation's 5,40.
    {.nome = "CSOSN201ComCreditoEMVA", .csosn = 201, .credito = "2.56", .mva = "40", .vCredICMSSN = "0.77",
     .vBCST = "42.00", .vICMSST = "2.16"},
    {.nome = "CSOSN201SemCredito", .csosn = 201, .mva = "40", .esperado = ES::RecusadaNoItem,
     .trecho = "Alíquota do crédito de ICMS (Simples Nacional"},
    {.nome = "CSOSN201SemMVA", .csosn = 201, .credito = "2.56", .esperado = ES::RecusadaNoItem, .trecho = "MVA (%)"},
    {.nome = "CSOSN202ComMVA", .csosn = 202, .mva = "40", .vBCST = "42.00", .vICMSST = "2.16"},
    {.nome = "CSOSN202SemMVA", .csosn = 202, .esperado = ES::RecusadaNoItem, .trecho = "MVA (%)"},
    {.nome = "CSOSN203ComMVA", .csosn = 203, .mva = "40", .vBCST = "42.00", .vICMSST = "2.16"},
    {.nome = "CSOSN203SemAliquota", .csosn = 203, .aliquota = "0", .mva = "40", .esperado = ES::RecusadaNoItem,
     .trecho = "Alíquota ICMS (%)"},
    // A margin so small the substitution comes out 0: its base is still declared.
    {.nome = "CSOSN202SubstituicaoZerada", .csosn = 202, .mva = "0.01", .vBCST = "30.00", .vICMSST = "0.00"},
    // A 10 % discount: 27,00; credit 0,69; 27,00 raised 40 % is 37,80, at 18 % 6,80 less 4,86.
    {.nome = "CSOSN201ComDesconto", .csosn = 201, .credito = "2.56", .mva = "40", .desconto = 10,
     .vCredICMSSN = "0.69", .vBCST = "37.80", .vICMSST = "1.94"},
    {.nome = "CSOSN900ComDesconto", .csosn = 900, .desconto = 10, .vBC = "27.00", .vICMS = "4.86"},
    // 10,00 of other charges: 40,00; credit 1,02; 40,00 raised 40 % is 56,00, at 18 % 10,08 less
    // 7,20. The computation is asked again at F3 (the row changed after the wizard computed it).
    {.nome = "CSOSN202ComOutrasDespesas", .csosn = 202, .mva = "40", .outros = "10", .recalcular = true,
     .vBCST = "56.00", .vICMSST = "2.88"},
    {.nome = "CSOSN201ComOutrasDespesas", .csosn = 201, .credito = "2.56", .mva = "40", .outros = "10",
     .recalcular = true, .vCredICMSSN = "1.02", .vBCST = "56.00", .vICMSST = "2.88"},
    {.nome = "CSOSN900ComOutrasDespesasEMVA", .csosn = 900, .mva = "40", .outros = "10", .recalcular = true,
     .vBCST = "56.00", .vICMSST = "2.88", .vBC = "40.00", .vICMS = "7.20"},
    // Its own base, rate and ICMS; with a margin, a substitution too; without a rate, nothing.
    {.nome = "CSOSN900ComAliquota", .csosn = 900, .vBC = "30.00", .vICMS = "5.40"},
    {.nome = "CSOSN900ComAliquotaEMVA", .csosn = 900, .mva = "40", .vBCST = "42.00", .vICMSST = "2.16",
     .vBC = "30.00", .vICMS = "5.40"},
    {.nome = "CSOSN900SemAliquota", .csosn = 900, .aliquota = "0"},
    // A CRT 4 company computes and declares as a CRT 1 one.
    {.nome = "CRT4CSOSN201ComCreditoEMVA", .csosn = 201, .regime = 4, .credito = "2.56", .mva = "40",
     .vCredICMSSN = "0.77", .vBCST = "42.00", .vICMSST = "2.16"},
    {.nome = "CRT4CSOSN101SemCredito", .csosn = 101, .regime = 4, .esperado = ES::RecusadaNoItem,
     .trecho = "Alíquota do crédito de ICMS (Simples Nacional"},
    {.nome = "CRT4CSOSN900ComAliquota", .csosn = 900, .regime = 4, .vBC = "30.00", .vICMS = "5.40"},
    // The situations without amounts need nothing of the setting.
    {.nome = "CSOSN102", .csosn = 102},
    {.nome = "CSOSN500", .csosn = 500},
    // Normal regime: the product's margin gives a CST 10 item its substitution.
    {.nome = "RegimeNormalCST10ComMVA", .regime = 3, .cst = 10, .mva = "40", .vBCST = "42.00", .vICMSST = "2.16",
     .vBC = "30.00", .vICMS = "5.40"},
    // A draft an older version saved, the margin left out of the item: at F3 the item's taxes are
    // computed again, and the question says so without claiming the product changed.
    {.nome = "RegimeNormalRascunhoAntigoSemMVARecalculado", .regime = 3, .cst = 10, .mva = "40",
     .semMargemNoItem = true, .recalcular = true, .naoDiz = "mudou depois", .vBCST = "42.00", .vICMSST = "2.16",
     .vBC = "30.00", .vICMS = "5.40"},
    {.nome = "RegimeNormalRascunhoAntigoSemMVAMantido", .regime = 3, .cst = 10, .mva = "40", .semMargemNoItem = true,
     .recalcular = false, .esperado = ES::RecusadaAntes, .trecho = "recalculados pelo programa",
     .naoDiz = "mudou depois"},
};

INSTANTIATE_TEST_SUITE_P(RecusadoAntesDoNumero, RecusadoAntesDoNumeroSimples, ::testing::ValuesIn(LinhasSimples),
                         [](const ::testing::TestParamInfo<TLinhaSimples>& ALinha) { return std::string(ALinha.param.nome); });

// Printed as written: a document numbered at 14:35 declares and prints 14:35, and its first print
// is its reprint (a CST 60 item shows no rate its XML does not carry).
TEST_F(RecusadoAntesDoNumeroImpressao, HoraDaNumeracaoEPrimeiraImpressaoComoAReimpressao)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 60, ALIQ_ICMS = 18, ID_CEST = '0300700' WHERE CODIGO = :P"),
             {{"P", cerveja}});
    relogio.set(QDateTime(relogio.now().date(), QTime(14, 35, 0)));
    const QString hora =
        AgoraNoFusoHorario(modulo().FisNFe1().Configuracoes().WebServices().TimeZoneConf(), QStringLiteral("SP"))
            .toDateTime()
            .toString(QStringLiteral("HH:mm:ss"));
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    const int v = rascunhoDe(l);
    ASSERT_GT(v, 0);
    previa.clear();
    tela.clear();
    tela.answer(true);
    ASSERT_EQ(l.Transmitir(), TFimTransmissao::Concluida) << mostradas().join(u'\n').toStdString();
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value());
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:ide/n:dhEmi").mid(11, 8), hora);
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:ide/n:dhSaiEnt").mid(11, 8), hora);

    ASSERT_FALSE(previa.shown().isEmpty()) << mostradas().join(u'\n').toStdString();
    const QString primeira = leitura_pdf::Texto(ultimaImpressao(QStringLiteral("numerada-1435")));
    EXPECT_TRUE(primeira.contains(hora)) << primeira.toStdString();
    const QString segunda = leitura_pdf::Texto(reimpressao(v, QStringLiteral("numerada-1435-reimpressa")));
    EXPECT_EQ(primeira, segunda);
}

// Issued in contingency: after its dhCont, and its DANFE carries the contingency data's barcode.
TEST_F(RecusadoAntesDoNumeroImpressao, ContingenciaDepoisDoDhContComOCodigoDeBarrasDosDados)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return false; };
    const int v = rascunhoDe(l);
    ASSERT_GT(v, 0);
    previa.clear();
    tela.clear();
    tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
    // A minute and a half passes between the number and the send that finds no internet: the
    // contingency it enters then is dated no later than the issue it declares.
    Checkpoint::setHandler([this](const QString& passo) {
        if (passo == u"transmissaonfe.construida")
            relogio.advanceSecs(90);
    });
    (void)l.Transmitir();
    Checkpoint::setHandler({});
    QFile arquivo(coluna(v, QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << mostradas().join(u'\n').toStdString();
    const LeitorXmlAutoridade xml(arquivo.readAll());
    EXPECT_EQ(xml.texto("//n:ide/n:tpEmis"), QStringLiteral("2"));
    const QString dhCont = xml.texto("//n:ide/n:dhCont");
    ASSERT_FALSE(dhCont.isEmpty());
    EXPECT_LE(dhCont, xml.texto("//n:ide/n:dhEmi")) << "issued after it entered contingency";

    const QList<QStringList> simbolos = leitura_pdf::Simbolos(reimpressao(v, QStringLiteral("contingencia")));
    ASSERT_EQ(simbolos.size(), 1);
    const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
    QString dados;
    for (const QString& simbolo : simbolos[0])
        if (simbolo.startsWith(QStringLiteral("CODE-128:")) && simbolo.mid(9) != chave)
            dados = simbolo.mid(9);
    EXPECT_TRUE(simbolos[0].contains(QStringLiteral("CODE-128:") + chave)) << simbolos[0].join(u' ').toStdString();
    ASSERT_EQ(dados.size(), 36) << simbolos[0].join(u' ').toStdString();
    EXPECT_EQ(dados.at(2), u'2') << "the contingency form";
    EXPECT_EQ(dados.right(1).toInt(), TFisNFe::DigitoChaveContingencia(dados.left(35)));
}

// A return carries no money: neither its XML nor its DANFE a bill.
TEST_F(RecusadoAntesDoNumeroImpressao, DevolucaoSemFatura)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO) VALUES (1202, 'DEVOLUCAO DE VENDA') "
                            "MATCHING (CODIGO)"));
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    const int v = rascunhoDe(l, true);
    ASSERT_GT(v, 0);
    previa.clear();
    tela.clear();
    tela.answer(true); // the CFOP that fits
    tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
    ASSERT_EQ(l.Transmitir(), TFimTransmissao::Concluida) << mostradas().join(u'\n').toStdString();
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value());
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    EXPECT_FALSE(xml.existe("/n:NFe/n:infNFe/n:cobr")) << d->xml.toStdString();
    const QString impresso = leitura_pdf::Texto(reimpressao(v, QStringLiteral("devolucao")));
    EXPECT_FALSE(impresso.contains(QStringLiteral("FATURA"))) << impresso.toStdString();
    EXPECT_FALSE(impresso.contains(QStringLiteral("Valor líquido"))) << impresso.toStdString();
}

} // namespace
