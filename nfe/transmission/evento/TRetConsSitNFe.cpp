/*
 * Parses the situation query's reply into this object inside LerRetorno's callback. It reads the
 * root's status fields first, then the authorisation protocol, the cancellation answer and the
 * processed events. The protocol and cancellation groups are read only when the root's cStat is
 * one of the situations that carry them. Each processed event is handed as text to its own
 * TRetEventoNFe::LerXml.
 */
#include "nfe/transmission/evento/TRetConsSitNFe.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TXmlDocumento.h"

using namespace LeituraNFe;

namespace {

TFisTipoAmbiente ambiente(const TXmlElemento& pai)
{
    bool ok = false;
    // The conversion flag is dropped, so whatever StrToTpAmb returns for an empty or unknown text
    // is taken as the environment.
    return StrToTpAmb(ok, Texto(pai, "tpAmb"));
}

TDateTime dataHora(const TXmlElemento& pai, const char* tag)
{
    return ConteudoDataHora(Texto(pai, tag), TFisTipoCampo::tcDatHor);
}

bool umDe(int valor, std::initializer_list<int> valores)
{
    return std::find(valores.begin(), valores.end(), valor) != valores.end();
}

} // namespace

// The protocol reader gets the NF-e namespace as attribute text (xmlns="..."), plus the group name
// nfeProc and the document name NFe.
TRetConsSitNFe::TRetConsSitNFe(const QString& AVersao)
    : protNFe(AVersao, QStringLiteral("xmlns=\"") + QString::fromUtf16(NAMESPACE_NFE) + u'"',
              QStringLiteral("nfeProc"), QStringLiteral("NFe"))
{
}

bool TRetConsSitNFe::LerXml()
{
    return LerRetorno(XmlRetorno, [this](const TXmlElemento& raiz) {
        versao = raiz.Atributo(QStringLiteral("versao"));
        Ler(raiz, "verAplic", verAplic);
        tpAmb = ambiente(raiz);
        Ler(raiz, "cUF", cUF);
        Ler(raiz, "nRec", nRec);
        Ler(raiz, "cStat", cStat);
        Ler(raiz, "xMotivo", xMotivo);
        dhRecbto = dataHora(raiz, "dhRecbto");
        Ler(raiz, "chNFe", chNfe);

        const TXmlElemento prot = Filho(raiz, "protNFe");
        // Only authorised, cancelled and related situations carry a protocol. For any other cStat,
        // protNFe and XMLprotNFe keep what an earlier read left in them.
        if (umDe(cStat, {100, 101, 104, 150, 151, 155}) && prot) {
            XMLprotNFe = QString::fromUtf8(TXmlDocumento::XmlElemento(prot));
            if (const TXmlElemento infProt = Filho(prot, "infProt")) {
                protNFe.tpAmb = ambiente(infProt);
                Ler(infProt, "verAplic", protNFe.verAplic);
                Ler(infProt, "chNFe", protNFe.chDFe);
                protNFe.dhRecbto = dataHora(infProt, "dhRecbto");
                Ler(infProt, "nProt", protNFe.nProt);
                Ler(infProt, "digVal", protNFe.digVal);
                Ler(infProt, "cStat", protNFe.cStat);
                Ler(infProt, "xMotivo", protNFe.xMotivo);
                Ler(infProt, "cMsg", protNFe.cMsg);
                Ler(infProt, "xMsg", protNFe.xMsg);
            }
        }

        // Reset before the conditional read, so a reply without infCanc, or with a status other
        // than 101, 151 or 155, reports cStat 0 even after an earlier read filled it; the other
        // fields are not reset.
        retCancNFe.cStat = 0;
        const TXmlElemento infCanc = Filho(Filho(raiz, "retCancNFe"), "infCanc");
        if (umDe(cStat, {101, 151, 155}) && infCanc) {
            retCancNFe.tpAmb = ambiente(infCanc);
            Ler(infCanc, "verAplic", retCancNFe.verAplic);
            Ler(infCanc, "cStat", retCancNFe.cStat);
            Ler(infCanc, "xMotivo", retCancNFe.xMotivo);
            Ler(infCanc, "cUF", retCancNFe.cUF);
            Ler(infCanc, "chNFe", retCancNFe.chNFE);
            retCancNFe.dhRecbto = dataHora(infCanc, "dhRecbto");
            Ler(infCanc, "nProt", retCancNFe.nProt);
        }

        procEventoNFe.Clear();
        for (const TXmlElemento& e : Filhos(raiz, "procEventoNFe")) {
            TRetEventoNFe& evento = procEventoNFe.New().RetEventoNFe;
            // The event reader works from XmlRetorno, so each procEventoNFe element is
            // re-serialised and parsed again on its own.
            evento.XmlRetorno = QString::fromUtf8(TXmlDocumento::XmlElemento(e));
            evento.XML = evento.XmlRetorno;
            (void)evento.LerXml();
        }
        return true;
    });
}
