#include "nfe/transmission/servicos/csc/TRetAdmCSCNFCe.h"

#include <optional>

#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"

using namespace LeituraNFe;

bool TRetAdmCSCNFCe::LerXml()
{
    if (XmlRetorno.isEmpty())
        return false;
    try {
        const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(XmlRetorno.toUtf8());
        if (!doc || !doc->Raiz())
            return false;
        const TXmlElemento raiz = doc->Raiz();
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
    } catch (const std::exception&) {
        return false;
    }
}
