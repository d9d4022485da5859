/*
 * Reads the status reply into plain fields: XmlRetorno is parsed as UTF-8, versao comes from the
 * root's attribute, and each other value comes from the root's child of the same name, with tpAmb
 * converted through StrToTpAmb by the tolerant reader.
 */
#include "nfe/transmission/servicos/status/TRetConsStatServ.h"

#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"

TRetConsStatServ::TRetConsStatServ(const QString& ATagGrupoMsg) : FTagGrupoMsg(ATagGrupoMsg)
{
}

bool TRetConsStatServ::LerXml()
{
    const TXmlDocumento documento = TXmlDocumento::Carregar(XmlRetorno.toUtf8());
    const TXmlElemento raiz = documento.Raiz();
    versao = raiz.Atributo(QStringLiteral("versao"));
    LeituraNFe::LerTolerante(raiz, "tpAmb", tpAmb, StrToTpAmb);
    LeituraNFe::Ler(raiz, "verAplic", verAplic);
    LeituraNFe::Ler(raiz, "cStat", cStat);
    LeituraNFe::Ler(raiz, "xMotivo", xMotivo);
    LeituraNFe::Ler(raiz, "cUF", cUF);
    LeituraNFe::Ler(raiz, "dhRecbto", dhRecbto, TFisTipoCampo::tcDatHor);
    LeituraNFe::Ler(raiz, "tMed", tMed);
    LeituraNFe::Ler(raiz, "dhRetorno", dhRetorno, TFisTipoCampo::tcDatHor);
    LeituraNFe::Ler(raiz, "xObs", xObs);
    // Never false here: the only failure is an exception raised while loading.
    return true;
}
