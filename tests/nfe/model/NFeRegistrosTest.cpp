/*
 * Checks that TProcNFe and TSignature start out empty and that copying them carries every field.
 * It uses the fixture's generic describe, fill, compare and path helpers.
 */
#include <gtest/gtest.h>

#include "nfe/model/NFeRegistros.h"
#include "tests/support/FixtureNFe.h"

namespace {

// Joins with spaces so the differing paths print on one line.
std::string Texto(const QStringList& lista)
{
    return lista.join(u' ').toStdString();
}

TEST(TProcNFe, ANewProtocolIsEmptyAndACopyTakesExactlyItsSixteenFields)
{
    const TProcNFe novo;
    // Each field of a new protocol must be described as empty text or as a zero of its kind.
    for (const auto& [caminho, valor] : DescreverModelo(novo)) {
        EXPECT_TRUE(valor == u"texto:" || valor == u"int:0" || valor == u"TDateTime:0" || valor == u"enum:0")
            << caminho.toStdString() << " " << valor.toStdString();
    }

    auto origem = std::make_unique<TProcNFe>();
    PreencherModelo(*origem, 1);
    TProcNFe copia;
    copia.Assign(*origem);
    TProcNFe esperado;
    PreencherModelo(esperado, 1);
    // The source is destroyed before the comparison, so the copy must hold its own values.
    origem.reset();
    EXPECT_EQ(Texto(CompararModelo(copia, esperado)), "");
    EXPECT_EQ(Texto(CaminhosModelo(copia)),
              "PathNFe PathRetConsReciNFe PathRetConsSitNFe tpAmb verAplic chNFe dhRecbto nProt digVal "
              "cStat xMotivo Versao cMsg xMsg XML_NFe XML_prot");
}

// Copy construction must carry the four text fields listed by CaminhosModelo.
TEST(TSignature, ACopyTakesTheFourTexts)
{
    TSignature assinatura;
    PreencherModelo(assinatura, 1);
    const TSignature copia = assinatura;
    EXPECT_EQ(Texto(CaminhosModelo(copia)), "URI DigestValue SignatureValue X509Certificate");
    EXPECT_EQ(Texto(CompararModelo(copia, assinatura)), "");
    EXPECT_FALSE(copia.SignatureValue.isEmpty());
}

} // namespace
