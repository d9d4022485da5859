/*
 * Reads retAdmCscNFCe through LerRetorno: the root's versao, the status fields, and one dadosCsc
 * item for each dadosCsc child, appended to the list without emptying it first.
 */
#include "nfe/transmission/servicos/csc/TRetAdmCSCNFCe.h"

#include "nfe/model/xml/LeituraNFe.h"

using namespace LeituraNFe;

bool TRetAdmCSCNFCe::LerXml()
{
    return LerRetorno(XmlRetorno, [this](const TXmlElemento& raiz) {
        versao = raiz.Atributo(QStringLiteral("versao"));
        bool ok = false;
        tpAmb = StrToTpAmb(ok, Texto(raiz, "tpAmb"));
        indOP = StrToIndOperacao(ok, Texto(raiz, "indOp"));
        Ler(raiz, "cStat", cStat);
        Ler(raiz, "xMotivo", xMotivo);
        for (const TXmlElemento& e : Filhos(raiz, "dadosCsc")) {
            TRetdadosCscCollectionItem& item = dadosCsc.New();
            Ler(e, "idCsc", item.idCsc);
            Ler(e, "codigoCsc", item.codigoCsc);
        }
        return true;
    });
}
