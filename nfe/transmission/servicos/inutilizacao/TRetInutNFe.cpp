/*
 * Fills the answer fields from the reply text through LerRetorno. Its callback reads the root's
 * versao, then every field of infInut.
 */
#include "nfe/transmission/servicos/inutilizacao/TRetInutNFe.h"

#include "nfe/model/xml/LeituraNFe.h"

using namespace LeituraNFe;

bool TRetInutNFe::LerXml()
{
    return LerRetorno(XmlRetorno, [this](const TXmlElemento& raiz) {
        versao = raiz.Atributo(QStringLiteral("versao"));
        const TXmlElemento ret = Filho(raiz, "retInutNFe");
        // Looking under retInutNFe when it exists, else under the root, reads both wrapped and
        // bare answers. With no infInut the callback returns false.
        const TXmlElemento inf = Filho(ret ? ret : raiz, "infInut");
        if (!inf)
            return false;
        Id = inf.Atributo(QStringLiteral("Id"));
        bool ok = false;
        tpAmb = StrToTpAmb(ok, Texto(inf, "tpAmb"));
        Ler(inf, "verAplic", verAplic);
        Ler(inf, "cStat", cStat);
        Ler(inf, "xMotivo", xMotivo);
        Ler(inf, "cUF", cUF);
        Ler(inf, "ano", ano);
        CNPJ = CNPJCPF(inf);
        Ler(inf, "mod", Modelo);
        Ler(inf, "serie", Serie);
        Ler(inf, "nNFIni", nNFIni);
        Ler(inf, "nNFFin", nNFFin);
        dhRecbto = ConteudoDataHora(Texto(inf, "dhRecbto"), TFisTipoCampo::tcDatHor);
        Ler(inf, "nProt", nProt);
        Ler(inf, "xJust", xJust);
        return true;
    });
}
