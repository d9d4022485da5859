/*
 * Reads a retConsCad answer: the root's versao, the infCons header echoing the query, and one
 * InfCad item per infCad element, each with its address taken from its ender child. The helpers
 * left-pad document numbers with zeros and read dates as date only; dhCons is the exception and
 * keeps its time.
 */
#include "nfe/transmission/servicos/cadastro/TRetConsCad.h"

#include "nfe/model/xml/LeituraNFe.h"

using namespace LeituraNFe;

namespace {

// Registers drop leading zeros; the layout's documents have fixed lengths.
QString cnpj(const TXmlElemento& pai)
{
    const QString texto = Texto(pai, "CNPJ");
    // Pads only non-empty texts shorter than 14: the 13 digits 1234567000189 become
    // 01234567000189, while 14 or more characters stay as they are.
    return texto.isEmpty() || texto.size() >= 14 ? texto : texto.rightJustified(14, u'0');
}

QString cpf(const TXmlElemento& pai)
{
    const QString texto = Texto(pai, "CPF");
    // Texts of 11 or more characters stay as they are; shorter ones are padded to 11, so 123456789
    // becomes 00123456789.
    return texto.isEmpty() || texto.size() > 10 ? texto : texto.rightJustified(11, u'0');
}

TDateTime data(const TXmlElemento& pai, const char* tag, TFisTipoCampo tipo = TFisTipoCampo::tcDat)
{
    // Reads a plain date by default; dhCons passes tcDatHor to keep the time.
    return ConteudoDataHora(Texto(pai, tag), tipo);
}

} // namespace

bool TRetConsCad::LerXML()
{
    return LerRetorno(XmlRetorno, [this](const TXmlElemento& raiz) {
        versao = raiz.Atributo(QStringLiteral("versao"));
        const TXmlElemento infCons = Filho(raiz, "infCons");
        CNPJ = cnpj(infCons);
        CPF = cpf(infCons);
        Ler(infCons, "verAplic", verAplic);
        Ler(infCons, "cStat", cStat);
        Ler(infCons, "xMotivo", xMotivo);
        Ler(infCons, "UF", UF);
        Ler(infCons, "IE", IE);
        dhCons = data(infCons, "dhCons", TFisTipoCampo::tcDatHor);
        Ler(infCons, "cUF", cUF);
        // Items are appended and InfCad is not emptied here, so reading twice into the same object
        // keeps the first items; TNFeConsultaCadastro::Clear supplies a fresh object.
        for (const TXmlElemento& e : Filhos(infCons, "infCad")) {
            TInfCadCollectionItem& item = InfCad.New();
            Ler(e, "IE", item.IE);
            item.CNPJ = cnpj(e);
            item.CPF = cpf(e);
            Ler(e, "UF", item.UF);
            Ler(e, "cSit", item.cSit);
            Ler(e, "indCredNFe", item.indCredNFe);
            Ler(e, "indCredCTe", item.indCredCTe);
            Ler(e, "xNome", item.xNome);
            Ler(e, "xFant", item.xFant);
            Ler(e, "xRegApur", item.xRegApur);
            Ler(e, "CNAE", item.CNAE);
            item.dIniAtiv = data(e, "dIniAtiv");
            item.dUltSit = data(e, "dUltSit");
            item.dBaixa = data(e, "dBaixa");
            Ler(e, "IEUnica", item.IEUnica);
            Ler(e, "IEAtual", item.IEAtual);
            const TXmlElemento ender = Filho(e, "ender");
            Ler(ender, "xLgr", item.xLgr);
            Ler(ender, "nro", item.nro);
            Ler(ender, "xCpl", item.xCpl);
            Ler(ender, "xBairro", item.xBairro);
            Ler(ender, "cMun", item.cMun);
            Ler(ender, "xMun", item.xMun);
            Ler(ender, "CEP", item.CEP);
        }
        return true;
    });
}
