// The DANFCe's divisions worked out from the writer's test NFC-e: the values are the XML's, the
// QR code is the stored one, and the protocol, contingency, homologation, cancelled, consumer and
// tax-line variants each change only their own division.

#include <QString>
#include <gtest/gtest.h>

#include "fiscal/danfe/TConteudoDANFCe.h"
#include "nfe/model/TNFe.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/DocumentosNFeTesteBase.h"
#include "tests/fiscal/danfe/NFCeTeste.h"

TEST(ConteudoDANFCe, DivisionsCarryTheDocumentsOwnValues)
{
    // The environment object is created before NFCeTeste and Montar run, and it is kept alive for
    // the whole test, as every test here does.
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe = NFCeTeste();
    // The appended tail makes a QR text that Montar could not rebuild from the document's fields,
    // so the byte-for-byte check at the end shows the content copies infNFeSupl.qrCode as stored.
    nfe.infNFeSupl.qrCode += QStringLiteral("|não-reconstruído");

    // Default options: the content then shows the consumer's copy and no cancellation mark, as the
    // last two checks read.
    const TConteudoDANFCe c = TConteudoDANFCe::Montar(nfe, TOpcoesDANFCe{});

    EXPECT_EQ(c.Titulo, QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"));
    EXPECT_EQ(c.Emitente, nfe.Emit.xNome);
    // Only the opening of the masked CNPJ is pinned: the label, the first two digits, then a dot.
    EXPECT_TRUE(c.DocumentosEmitente.startsWith(QStringLiteral("CNPJ: ") + nfe.Emit.CNPJCPF.mid(0, 2) + QLatin1Char('.')))
        << c.DocumentosEmitente.toStdString();
    // There is one content item per det, in the same order, and the quantity and total are the XML
    // values written with two decimals and a decimal comma.
    ASSERT_EQ(c.Itens.size(), nfe.Det.Count());
    for (int i = 0; i < nfe.Det.Count(); ++i)
    {
        const TProd& prod = nfe.Det[i].Prod;
        EXPECT_EQ(c.Itens[i].Codigo, prod.cProd);
        EXPECT_EQ(c.Itens[i].Descricao, prod.xProd);
        EXPECT_EQ(c.Itens[i].Quantidade, prod.qCom.toText(2));
        EXPECT_EQ(c.Itens[i].ValorTotal, prod.vProd.toText(2));
        EXPECT_EQ(c.Itens[i].Unidade, prod.uCom);
    }
    // Fixed figures of the test NFC-e's first item: 2 units at 27,90 give a total of 55,80.
    EXPECT_EQ(c.Itens[0].Descricao, QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(c.Itens[0].Quantidade, QStringLiteral("2,00"));
    EXPECT_EQ(c.Itens[0].ValorUnitario, QStringLiteral("27,90"));
    EXPECT_EQ(c.Itens[0].ValorTotal, QStringLiteral("55,80"));
    // QtdeItens counts the det entries, as text, and not the units sold.
    EXPECT_EQ(c.QtdeItens, QStringLiteral("4"));
    EXPECT_EQ(c.ValorAPagar, nfe.Total.ICMSTot.vNF.toText(2));
    EXPECT_EQ(c.ValorItens, nfe.Total.ICMSTot.vProd.toText(2));
    // The payments keep their order, and each form is shown by its description rather than its
    // code.
    ASSERT_EQ(c.Pagamentos.size(), 2);
    EXPECT_EQ(c.Pagamentos[0].Forma, QStringLiteral("Dinheiro"));
    EXPECT_EQ(c.Pagamentos[0].Valor, QStringLiteral("70,00"));
    EXPECT_EQ(c.Pagamentos[1].Forma, QStringLiteral("Cartão de Débito"));
    EXPECT_EQ(c.Troco, nfe.pag.vTroco.toText(2));
    // ChaveFormatada is the 44 digits in 11 groups of four with 10 single spaces between them, 54
    // characters in all; the first group and its space are checked.
    EXPECT_EQ(c.Chave.size(), 44);
    EXPECT_EQ(c.ChaveFormatada.size(), 44 + 10);
    EXPECT_EQ(c.ChaveFormatada.left(5), c.Chave.left(4) + QLatin1Char(' '));
    EXPECT_EQ(c.UrlConsulta, nfe.infNFeSupl.urlChave);
    EXPECT_EQ(c.QrCode, nfe.infNFeSupl.qrCode); // as stored, byte for byte
    // The number is grouped in threes with dots ("000.002.001"), then come the series and the
    // emission date and time.
    EXPECT_EQ(c.Identificacao, QStringLiteral("NFC-e nº 000.002.001 Série 1 15/01/2026 10:30:00"));
    EXPECT_EQ(c.Homologacao, QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(c.Via, QStringLiteral("Via Consumidor"));
    EXPECT_TRUE(c.Cancelada.isEmpty());
}

// A weighed 0,345 kg at 12,999 prints as the XML holds it; whole figures keep their two decimals.
TEST(ConteudoDANFCe, DocumentoSomaQuantidadeEPrecoComAsCasasDoXml)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe = NFCeTeste();
    // The printout keeps at least two decimals and more only where the XML has them: 0.345 stays
    // "0,345", 2 becomes "2,00", 1.5 becomes "1,50"; the unit 27.9 becomes "27,90", while 0.1234
    // keeps "0,1234".
    const struct
    {
        const char* qCom;
        double vUnCom;
        const char* quantidade;
        const char* unitario;
    } casos[] = {{"0.345", 12.999, "0,345", "12,999"}, {"2", 27.9, "2,00", "27,90"}, {"1.5", 0.1234, "1,50", "0,1234"}};
    for (const auto& c : casos) {
        // The quantity goes through the XML parser, so it carries the decimal places of its text.
        nfe.Det[0].Prod.qCom = *Currency::fromXml(QString::fromLatin1(c.qCom));
        nfe.Det[0].Prod.vUnCom = c.vUnCom;
        // The same document is reused, and each case overwrites only item 0's quantity and unit
        // price.
        const TConteudoDANFCe conteudo = TConteudoDANFCe::Montar(nfe, TOpcoesDANFCe{});
        EXPECT_EQ(conteudo.Itens[0].Quantidade, QString::fromLatin1(c.quantidade));
        EXPECT_EQ(conteudo.Itens[0].ValorUnitario, QString::fromLatin1(c.unitario));
    }
}

TEST(ConteudoDANFCe, VariantsChangeOnlyTheirDivision)
{
    TAmbienteDocumentosNFeTeste ambiente;
    // Each case has a name for SCOPED_TRACE, a function that edits the document and the options,
    // and the expected protocol lines, consumer line, homologation line, cancellation mark and
    // copy label.
    struct Caso
    {
        const char* nome;
        void (*preparar)(TNFe&, TOpcoesDANFCe&);
        QStringList protocolo;
        QString consumidor;
        QString homologacao;
        QString cancelada;
        QString via;
    };
    const QString naoIdentificado = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    const QString homolog = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    // Each case starts from a fresh NFCeTeste and default options, so it sees only its own
    // changes. The sale's protocol " 141260000099999 " prints trimmed and without a date line.
    // Off-line contingency gives two lines in place of a protocol.
    const QList<Caso> casos = {
        {"sem protocolo", [](TNFe&, TOpcoesDANFCe&) {}, {}, naoIdentificado, homolog, {}, "Via Consumidor"},
        {"protocolo do documento vence o da venda",
         [](TNFe& n, TOpcoesDANFCe& o) {
             // The document's own protocol wins over the options' "999", and its receipt time
             // gives the second line.
             n.procNFe.nProt = QStringLiteral("141260000012345");
             n.procNFe.dhRecbto = TDateTime::fromDateTime(QDate(2026, 1, 15), QTime(10, 30, 5));
             o.ProtocoloNFe = QStringLiteral("999");
         },
         {QStringLiteral("Protocolo de autorização: 141260000012345"),
          QStringLiteral("Data de autorização: 15/01/2026 10:30:05")},
         naoIdentificado, homolog, {}, "Via Consumidor"},
        {"protocolo da venda",
         [](TNFe&, TOpcoesDANFCe& o) { o.ProtocoloNFe = QStringLiteral(" 141260000099999 "); },
         {QStringLiteral("Protocolo de autorização: 141260000099999")}, naoIdentificado, homolog, {},
         "Via Consumidor"},
        {"contingência off-line",
         [](TNFe& n, TOpcoesDANFCe&) { n.Ide.tpEmis = TFisTipoEmissao::teOffLine; },
         {QStringLiteral("EMITIDA EM CONTINGÊNCIA"), QStringLiteral("Pendente de autorização")}, naoIdentificado,
         homolog, {}, "Via Consumidor"},
        {"produção, CPF, cancelada, sem via",
         [](TNFe& n, TOpcoesDANFCe& o) {
             // Production empties the homologation line. An 11-digit CPF with a name prints masked
             // and followed by the name. Cancelada adds "NFC-e CANCELADA", and ViaConsumidor false
             // leaves Via empty.
             n.Ide.tpAmb = TFisTipoAmbiente::taProducao;
             n.Dest.CNPJCPF = QStringLiteral("12345678909");
             n.Dest.xNome = QStringLiteral("JOSÉ DA SILVA");
             o.Cancelada = true;
             o.ViaConsumidor = false;
         },
         {}, QStringLiteral("CONSUMIDOR - CPF 123.456.789-09 - JOSÉ DA SILVA"), {}, QStringLiteral("NFC-e CANCELADA"),
         ""},
        {"CNPJ",
         [](TNFe& n, TOpcoesDANFCe&) { n.Dest.CNPJCPF = QStringLiteral("11222333000181"); },
         {}, QStringLiteral("CONSUMIDOR - CNPJ 11.222.333/0001-81"), homolog, {}, "Via Consumidor"},
    };
    for (const Caso& caso : casos)
    {
        SCOPED_TRACE(caso.nome);
        TNFe nfe = NFCeTeste();
        TOpcoesDANFCe opcoes;
        caso.preparar(nfe, opcoes);
        const TConteudoDANFCe c = TConteudoDANFCe::Montar(nfe, opcoes);
        EXPECT_EQ(c.Protocolo, caso.protocolo);
        EXPECT_EQ(c.Consumidor, caso.consumidor);
        EXPECT_EQ(c.Homologacao, caso.homologacao);
        EXPECT_EQ(c.Cancelada, caso.cancelada);
        EXPECT_EQ(c.Via, caso.via);
        // The QR text and the amount due stay the document's in every case: the variants change
        // only their own division.
        EXPECT_EQ(c.QrCode, nfe.infNFeSupl.qrCode);
        EXPECT_EQ(c.ValorAPagar, nfe.Total.ICMSTot.vNF.toText(2));
    }
}

// The consumer's document as the counter may have stored it, with or without its punctuation:
// the label follows its digits (a CPF typed with dots and dash is 14 characters long).
TEST(ConteudoDANFCe, BalcaoDoNovatoTheConsumerDocumentIsLabelledByItsDigits)
{
    TAmbienteDocumentosNFeTeste ambiente;
    // The punctuated and bare forms of the same CPF or CNPJ print the same masked text. A CPF
    // typed with its mask is 14 characters long yet is still labelled CPF, so the label comes from
    // the 11 or 14 digits and not from the stored length.
    const struct
    {
        const char* guardado;
        const char* consumidor;
    } casos[] = {
        {"529.982.247-25", "CONSUMIDOR - CPF 529.982.247-25"},
        {"52998224725", "CONSUMIDOR - CPF 529.982.247-25"},
        {"11.222.333/0001-81", "CONSUMIDOR - CNPJ 11.222.333/0001-81"},
        {"11222333000181", "CONSUMIDOR - CNPJ 11.222.333/0001-81"},
    };
    for (const auto& caso : casos) {
        TNFe nfe = NFCeTeste();
        nfe.Dest.CNPJCPF = QString::fromLatin1(caso.guardado);
        // The stored text goes to the failure message, to name the failing case.
        EXPECT_EQ(TConteudoDANFCe::Montar(nfe, TOpcoesDANFCe{}).Consumidor, QString::fromUtf8(caso.consumidor))
            << caso.guardado;
    }
}

TEST(ConteudoDANFCe, TheTaxLine)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe = NFCeTeste();
    // With default options (ImprimirTributos off), the line carries the document's own vTotTrib.
    TOpcoesDANFCe opcoes;
    // Not printed separately: the document's own total tax burden.
    EXPECT_EQ(TConteudoDANFCe::Montar(nfe, opcoes).Tributos,
              QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ")
                  + nfe.Total.ICMSTot.vTotTrib.toText(2));
    // With the split on, the federal and state figures come from the options, and the municipal
    // one, never set, prints 0,00. "1234,5" prints as "1.234,50", with a thousands dot and two
    // decimals, and the source goes at the end.
    opcoes.ImprimirTributos = true;
    opcoes.vTribFed = Currency::fromText(u"1234,5");
    opcoes.vTribEst = Currency::fromText(u"3,21");
    opcoes.FonteTributos = QStringLiteral("IBPT");
    EXPECT_EQ(TConteudoDANFCe::Montar(nfe, opcoes).Tributos,
              QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): Federal R$ 1.234,50 "
                             "Estadual R$ 3,21 Municipal R$ 0,00 Fonte: IBPT"));
}
