// The Simples Nacional at the counter: each CSOSN of a CRT 1 or CRT 4 shop rung up through the
// sale screen's logic and paid in cash, its NFC-e issued by the real service to the strict
// simulated authority. What an NFC-e cannot carry (the credit and substitution situations, a
// substitution without its CEST) is refused as the item is rung up, or, when the product changed
// after, before a number is taken; the rest is authorised declaring what the counter computed:
// nothing of the shop's own ICMS, but a CSOSN 900 item's base, rate and ICMS, whatever the
// product's CST of the normal regime says, with the totals adding the items up as written.

#include <gtest/gtest.h>

#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/LeitorXmlAutoridade.h"

namespace {

enum class TFimSimplesBalcao {
    Autorizada,     // authorised by the authority
    RecusadaNoItem, // the product refused as it is rung up
    RecusadaAntes,  // the product changed after it was rung up: the sale refused before its number
};

// Two units at 10,50: 21,00.
struct TLinhaSimplesBalcao
{
    const char* nome;
    int csosn = 102;
    int regime = 1;            // REGIME_TRIB
    int cst = 0;               // the product's CST of the normal regime (CRT 4 computes by it first)
    const char* aliquota = "18"; // the product's ALIQ_ICMS
    const char* cest = "0300700";
    const char* reducao = "0"; // the product's REDBC_ICMS (a CST 20/70 base reduction)
    int depois = 0; // the CSOSN the product moves to once the item is on the sale (0: none)
    const char* aliquotaDepois = nullptr; // and the rate it moves to (nullptr: unchanged)
    // Refused before the number: the item removed with its key and rung up again, then authorised.
    bool refazer = false;
    TFimSimplesBalcao fim = TFimSimplesBalcao::Autorizada;
    const char* trecho = ""; // what the refusal says
    // The item's ICMS group as written ("" where the group has no such element) and the totals.
    const char* vBC = "";
    const char* pICMS = "";
    const char* vICMS = "";
};

class RecusadoAntesDoNumeroBalcao : public BalcaoNFCe, public ::testing::WithParamInterface<TLinhaSimplesBalcao>
{
protected:
    TAutoridadeSimulada::TDocumento documentoSimplesBalcao(int venda)
    {
        const QString chave = coluna(venda, "NFE_CHAVEACESSO");
        for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
            if (d.modelo == 65 && !chave.isEmpty() && d.chave == chave)
                return d;
        return {};
    }
};

TEST_P(RecusadoAntesDoNumeroBalcao, SimplesNaNFCeComoCalculado)
{
    const TLinhaSimplesBalcao& c = GetParam();
    prepararBalcao();
    if (c.regime != 1)
        empresaColunas({{QStringLiteral("REGIME_TRIB"), c.regime}});
    RecordingPresenter apresentador;
    const int p = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("SN1")},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("GUARANA")},
                           {QStringLiteral("PRC_VENDA"), moeda("10.5")},
                           {QStringLiteral("ESTOQUESALDO"), moeda("100")},
                           {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                           {QStringLiteral("ID_CSOSN_ICMS"), c.csosn},
                           {QStringLiteral("ID_CST_ICMS"), c.cst},
                           {QStringLiteral("ALIQ_ICMS"), moeda(c.aliquota)},
                           {QStringLiteral("REDBC_ICMS"), moeda(c.reducao)},
                           {QStringLiteral("ID_CEST"), *c.cest ? QVariant(QString::fromLatin1(c.cest)) : QVariant()},
                           {QStringLiteral("ID_CST_PIS"), 49},
                           {QStringLiteral("ID_CST_COFINS"), 49}});

    Tela caixa(dm);
    TFrmPDVLogica& l = caixa.logica;
    l.NovaVenda();
    l.AlterarTexto(QStringLiteral("2"));
    ASSERT_TRUE(l.InformarQuantidade());
    l.AlterarTexto(QStringLiteral("SN1"));
    const bool adicionado = l.AdicionarItem();
    if (c.fim == TFimSimplesBalcao::RecusadaNoItem) {
        EXPECT_FALSE(adicionado);
        const QString texto = mensagens(apresentador);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.trecho))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("GUARANA"))) << "the refusal names the product";
        return;
    }
    ASSERT_TRUE(adicionado) << mensagens(apresentador).toStdString();
    const int venda = l.VendaID();
    if (c.depois > 0)
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = :S WHERE CODIGO = :P"),
                 {{"S", c.depois}, {"P", p}});
    if (c.aliquotaDepois)
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_ICMS = :A WHERE CODIGO = :P"),
                 {{"A", moeda(c.aliquotaDepois)}, {"P", p}});
    bool concluida = l.ConcluirVenda();
    QString texto = mensagens(apresentador);
    if (c.fim == TFimSimplesBalcao::RecusadaAntes) {
        EXPECT_FALSE(concluida);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.trecho))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("GUARANA"))) << texto.toStdString();
        EXPECT_EQ(coluna(venda, "NUMERO_NOTAFISCAL").toInt(), 0) << texto.toStdString();
        EXPECT_EQ(sefaz().contagem(QStringLiteral("NFeAutorizacao")), 0);
        if (!c.refazer)
            return;
        // What the refusal says to do: "Deleta Item | F4" on item 1, then the product again.
        EXPECT_TRUE(texto.contains(QStringLiteral("\"Deleta Item | F4\", item 1"))) << texto.toStdString();
        l.Dialogos.NumeroItem = [] { return 1; };
        ASSERT_TRUE(l.ExcluirItem());
        l.AlterarTexto(QStringLiteral("2"));
        ASSERT_TRUE(l.InformarQuantidade());
        l.AlterarTexto(QStringLiteral("SN1"));
        ASSERT_TRUE(l.AdicionarItem()) << mensagens(apresentador).toStdString();
        concluida = l.ConcluirVenda();
        texto = mensagens(apresentador);
    }
    ASSERT_TRUE(concluida) << texto.toStdString();
    const TAutoridadeSimulada::TDocumento d = documentoSimplesBalcao(venda);
    ASSERT_EQ(d.cStat, 100) << texto.toStdString();
    const LeitorXmlAutoridade xml(d.xml.toUtf8());
    const auto noGrupo = [&xml](const char* campo) {
        return xml.texto(
            (QStringLiteral("/n:NFe/n:infNFe/n:det/n:imposto/n:ICMS/*/n:") + QLatin1String(campo)).toUtf8().constData());
    };
    const auto total = [&xml](const char* campo) {
        return xml.texto(
            (QStringLiteral("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:") + QLatin1String(campo)).toUtf8().constData());
    };
    const auto dinheiroXml = [](const QString& t) { return Currency::fromXml(t).value_or(Currency()); };
    EXPECT_EQ(noGrupo("CSOSN"), QString::number(c.refazer ? c.depois : c.csosn)) << d.xml.toStdString();
    // No reduction of the product's CST: the Simples Nacional applies none.
    EXPECT_EQ(noGrupo("pRedBC"), QString()) << d.xml.toStdString();
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:emit/n:CRT"), QString::number(c.regime));
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:det/n:prod/n:CEST"), QString::fromLatin1(c.cest));
    EXPECT_EQ(noGrupo("vBC"), QString::fromLatin1(c.vBC)) << d.xml.toStdString();
    EXPECT_EQ(dinheiroXml(noGrupo("pICMS")), dinheiroXml(QString::fromLatin1(c.pICMS)));
    EXPECT_EQ(noGrupo("vICMS"), QString::fromLatin1(c.vICMS));
    EXPECT_EQ(dinheiroXml(total("vBC")), dinheiroXml(QString::fromLatin1(c.vBC))) << d.xml.toStdString();
    EXPECT_EQ(dinheiroXml(total("vICMS")), dinheiroXml(QString::fromLatin1(c.vICMS)));
    EXPECT_EQ(total("vBCST"), QStringLiteral("0.00"));
    EXPECT_EQ(total("vST"), QStringLiteral("0.00"));
    EXPECT_EQ(total("vNF"), QStringLiteral("21.00"));
    // The item row holds what the document declares.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VLR_ICMS FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", venda}}),
              dinheiroXml(QString::fromLatin1(c.vICMS)));
}

using FS = TFimSimplesBalcao;

const TLinhaSimplesBalcao LinhasSimplesBalcao[] = {
    // What an NFC-e cannot carry: the credit and the substitution of the Simples Nacional.
    {.nome = "CSOSN101", .csosn = 101, .fim = FS::RecusadaNoItem, .trecho = "que a SEFAZ não aceita em NFC-e"},
    {.nome = "CSOSN201", .csosn = 201, .fim = FS::RecusadaNoItem, .trecho = "que a SEFAZ não aceita em NFC-e"},
    {.nome = "CSOSN202", .csosn = 202, .fim = FS::RecusadaNoItem, .trecho = "que a SEFAZ não aceita em NFC-e"},
    {.nome = "CSOSN203", .csosn = 203, .fim = FS::RecusadaNoItem, .trecho = "que a SEFAZ não aceita em NFC-e"},
    {.nome = "CRT4CSOSN201", .csosn = 201, .regime = 4, .fim = FS::RecusadaNoItem,
     .trecho = "que a SEFAZ não aceita em NFC-e"},
    // The product moved to one after the item was rung up: refused before the number.
    {.nome = "MudouParaCSOSN202", .csosn = 102, .depois = 202, .fim = FS::RecusadaAntes, .trecho = "CSOSN 202"},
    // The product moved into or out of CSOSN 900, or a 900's rate changed, after the item was rung
    // up with the ICMS of then: refused before the number, authorised once the item is rung up again.
    {.nome = "MudouDe900Para102", .csosn = 900, .depois = 102, .refazer = true, .fim = FS::RecusadaAntes,
     .trecho = "agora CSOSN 102"},
    {.nome = "MudouDe102Para900", .csosn = 102, .depois = 900, .refazer = true, .fim = FS::RecusadaAntes,
     .trecho = "agora CSOSN 900, alíquota de ICMS 18,00%", .vBC = "21.00", .pICMS = "18", .vICMS = "3.78"},
    {.nome = "MudouAliquota900", .csosn = 900, .depois = 900, .aliquotaDepois = "12", .refazer = true,
     .fim = FS::RecusadaAntes, .trecho = "alíquota de ICMS 12,00%", .vBC = "21.00", .pICMS = "12", .vICMS = "2.52"},
    // A substitution already charged (500) declares its CEST (rule 806).
    {.nome = "CSOSN500SemCEST", .csosn = 500, .cest = "", .fim = FS::RecusadaNoItem, .trecho = "CEST"},
    {.nome = "CSOSN500", .csosn = 500, .cst = 60},
    // Nothing of the shop's own ICMS, a CRT 4 shop's CST 00 product with its rate included.
    {.nome = "CSOSN102", .csosn = 102},
    {.nome = "CRT4CSOSN102ProdutoCST00", .csosn = 102, .regime = 4},
    // CSOSN 900: its own base, rate and ICMS, 18 % of 21,00; without a rate, none.
    {.nome = "CSOSN900", .csosn = 900, .vBC = "21.00", .pICMS = "18", .vICMS = "3.78"},
    {.nome = "CSOSN900ProdutoCST60", .csosn = 900, .cst = 60, .vBC = "21.00", .pICMS = "18", .vICMS = "3.78"},
    {.nome = "CSOSN900SemAliquota", .csosn = 900, .aliquota = "0"},
    {.nome = "CSOSN900ProdutoCST20", .csosn = 900, .cst = 20, .reducao = "10", .vBC = "21.00", .pICMS = "18",
     .vICMS = "3.78"},
    {.nome = "CRT4CSOSN900ProdutoCST40", .csosn = 900, .regime = 4, .cst = 40, .vBC = "21.00", .pICMS = "18",
     .vICMS = "3.78"},
};

INSTANTIATE_TEST_SUITE_P(RecusadoAntesDoNumero, RecusadoAntesDoNumeroBalcao, ::testing::ValuesIn(LinhasSimplesBalcao),
                         [](const ::testing::TestParamInfo<TLinhaSimplesBalcao>& ALinha) {
                             return std::string(ALinha.param.nome);
                         });

} // namespace
