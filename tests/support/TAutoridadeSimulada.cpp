#include "tests/support/TAutoridadeSimulada.h"

#include <QRegularExpression>

#include "nfe/transmission/TDFeSSL.h"
#include "platform/crypto/TValidadorXsd.h"
#include "platform/money/Clock.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/RespostasAutorizacaoTeste.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/RespostasSefazTeste.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
namespace RA = RespostasAutorizacaoTeste;
namespace RP = RespostasDoPedidoTeste;

// The text of the first element `tag` (no attributes) of the message.
QString valor(const QString& xml, const char* tag)
{
    const QString abre = QStringLiteral("<%1>").arg(QLatin1String(tag));
    const QString fecha = QStringLiteral("</%1>").arg(QLatin1String(tag));
    const qsizetype i = xml.indexOf(abre);
    if (i < 0)
        return {};
    const qsizetype j = xml.indexOf(fecha, i + abre.size());
    return j < 0 ? QString() : xml.mid(i + abre.size(), j - i - abre.size()).trimmed();
}

// Every element `tag` of the message, whole, in order.
QStringList elementos(const QString& xml, const QString& tag)
{
    const QRegularExpression re(QStringLiteral("<%1[\\s>].*?</%1>").arg(tag),
                                QRegularExpression::DotMatchesEverythingOption);
    QStringList lista;
    for (auto it = re.globalMatch(xml); it.hasNext();)
        lista << it.next().captured(0);
    return lista;
}

QString numeroChave(const QString& cnpj, int modelo, int serie, int numero)
{
    return QStringLiteral("%1/%2/%3/%4").arg(cnpj).arg(modelo).arg(serie).arg(numero);
}

bool denegacao(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302;
}

QString motivo(int cStat)
{
    switch (cStat) {
    case 100: return QStringLiteral("Autorizado o uso da NF-e");
    case 110: return QStringLiteral("Uso Denegado");
    case 150: return QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo");
    case 204: return QStringLiteral("Rejeição: Duplicidade de NF-e");
    case 205: return QStringLiteral("Rejeição: NF-e está denegada na base de dados da SEFAZ");
    case 297: return QStringLiteral("Rejeição: Assinatura difere do calculado");
    case 301: return QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
    case 302: return QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário");
    default: return RA::MotivoPadrao(cStat);
    }
}

QByteArray utf8(const QString& texto)
{
    return texto.toUtf8();
}

} // namespace

TAutoridadeSimulada::TAutoridadeSimulada(ScriptedSefaz& sefaz)
    : FSefaz(sefaz)
    , FVerificador(std::make_unique<TDFeSSL>())
{
    FSefaz.responder([this](const ScriptedSefaz::Pedido& p) { return atender(p); });
}

TAutoridadeSimulada::~TAutoridadeSimulada()
{
    FSefaz.responder({});
    FSefaz.servidor().setRefuseConnections(0);
}

void TAutoridadeSimulada::roteirizarNumero(int nNF, int cStat, const QString& xMotivo)
{
    std::lock_guard<std::mutex> g(FTrava);
    FRoteiroNumero[nNF] = {cStat, xMotivo};
}

void TAutoridadeSimulada::roteirizarProximos(int cStat, int documentos, const QString& xMotivo)
{
    std::lock_guard<std::mutex> g(FTrava);
    for (int i = 0; i < documentos; ++i)
        FRoteiroProximos.append({cStat, xMotivo});
}

void TAutoridadeSimulada::queda(TQueda modo, int pedidos, int atrasoMs)
{
    bool servidor = false;
    {
        std::lock_guard<std::mutex> g(FTrava);
        FQueda = modo == TQueda::ConexaoRecusada ? TQueda::Nenhuma : modo;
        FQuedaRestante = pedidos;
        FAtrasoMs = atrasoMs;
        servidor = FRecusando || modo == TQueda::ConexaoRecusada;
        FRecusando = modo == TQueda::ConexaoRecusada;
    }
    if (servidor)
        FSefaz.servidor().setRefuseConnections(modo == TQueda::ConexaoRecusada ? pedidos : 0);
}

void TAutoridadeSimulada::aoAutorizar(std::function<void(bool processado)> gancho)
{
    std::lock_guard<std::mutex> g(FTrava);
    FGanchoAutorizacao = std::move(gancho);
}

void TAutoridadeSimulada::restabelecer()
{
    queda(TQueda::Nenhuma, 0);
}

void TAutoridadeSimulada::setConferirEsquema(bool conferir)
{
    std::lock_guard<std::mutex> g(FTrava);
    FConferirEsquema = conferir;
}

void TAutoridadeSimulada::setPrazoCancelamento(qint64 segundos)
{
    std::lock_guard<std::mutex> g(FTrava);
    FPrazoCancelamento = segundos;
}

std::optional<TAutoridadeSimulada::TDocumento> TAutoridadeSimulada::documento(const QString& chave) const
{
    std::lock_guard<std::mutex> g(FTrava);
    const auto it = FPorChave.find(chave);
    if (it == FPorChave.end())
        return std::nullopt;
    return it->second;
}

std::optional<TAutoridadeSimulada::TDocumento> TAutoridadeSimulada::documento(const QString& cnpj, int modelo, int serie,
                                                                              int numero) const
{
    QString chave;
    {
        std::lock_guard<std::mutex> g(FTrava);
        const auto it = FPorNumero.find(numeroChave(cnpj, modelo, serie, numero));
        if (it == FPorNumero.end())
            return std::nullopt;
        chave = it->second;
    }
    return documento(chave);
}

QList<TAutoridadeSimulada::TDocumento> TAutoridadeSimulada::documentos() const
{
    std::lock_guard<std::mutex> g(FTrava);
    QList<TDocumento> lista;
    for (const auto& [chave, doc] : FPorChave)
        lista.append(doc);
    return lista;
}

QList<TAutoridadeSimulada::TRegistro> TAutoridadeSimulada::registros() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FRegistros;
}

int TAutoridadeSimulada::pedidosAtendidos() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FAtendidos;
}

std::optional<Resposta> TAutoridadeSimulada::atender(const ScriptedSefaz::Pedido& pedido)
{
    TQueda modo = TQueda::Nenhuma;
    int atraso = 0;
    {
        std::lock_guard<std::mutex> g(FTrava);
        ++FAtendidos;
        if (FQueda != TQueda::Nenhuma && FQuedaRestante != 0) {
            modo = FQueda;
            atraso = FAtrasoMs;
            if (FQuedaRestante > 0 && --FQuedaRestante == 0)
                FQueda = TQueda::Nenhuma;
        }
    }
    if (modo == TQueda::Http500)
        return Resposta::falhaSoap(QStringLiteral("Servidor indisponível"));

    const QString mensagem = QString::fromUtf8(pedido.mensagem);
    QByteArray documento;
    if (pedido.servico == u"NfeStatusServico") {
        RetConsStatServTeste r;
        r.dhRecbto = DataHoraSefaz(Clock::now());
        documento = r.xml();
    } else if (pedido.servico == u"NfeAutorizacao") {
        std::function<void(bool)> gancho;
        {
            std::lock_guard<std::mutex> g(FTrava);
            gancho = FGanchoAutorizacao;
        }
        if (gancho)
            gancho(false);
        documento = autorizar(mensagem, valor(mensagem, "indSinc") == u"1");
        if (gancho)
            gancho(true);
    } else if (pedido.servico == u"NfeRetAutorizacao") {
        documento = recibo(mensagem);
    } else if (pedido.servico == u"NfeConsultaProtocolo") {
        documento = situacao(mensagem);
    } else if (pedido.servico == u"RecepcaoEvento") {
        documento = eventos(mensagem);
    } else if (pedido.servico == u"NfeInutilizacao") {
        documento = inutilizar(mensagem);
    } else {
        return std::nullopt;
    }

    if (modo == TQueda::ConexaoDerrubada)
        return Resposta::conexaoDerrubada();
    if (modo == TQueda::Atraso)
        return Resposta::atrasada(atraso, Resposta::documento(documento));
    return Resposta::documento(documento);
}

bool TAutoridadeSimulada::assinaturaValida(const QString& nfe)
{
    std::lock_guard<std::mutex> g(FTravaAssinatura);
    QString erro;
    return FVerificador->VerificarAssinatura(nfe, erro, QStringLiteral("infNFe"));
}

QString TAutoridadeSimulada::novoProtocolo()
{
    ++FSequencia;
    return QStringLiteral("135%1%2")
        .arg(Clock::now().date().year() % 100, 2, 10, QChar(u'0'))
        .arg(FSequencia, 10, 10, QChar(u'0'));
}

void TAutoridadeSimulada::registrar(TMudanca mudanca, const QString& chave, int cStat, const QString& nProt,
                                    const QString& detalhe)
{
    FRegistros.append({static_cast<int>(FRegistros.size()) + 1, mudanca, chave, cStat, nProt, detalhe});
}

TAutoridadeSimulada::TProtocolo TAutoridadeSimulada::protocolar(const QString& nfe, const QString& chave,
                                                                const QString& digest)
{
    TProtocolo p;
    p.digVal = digest;
    if (chave.size() != 44) {
        p.cStat = 236;
        p.xMotivo = QStringLiteral("Rejeição: Chave de Acesso com dígito verificador inválido");
        return p;
    }
    const QString cnpj = chave.mid(6, 14);
    const int modelo = chave.mid(20, 2).toInt();
    const int serie = chave.mid(22, 3).toInt();
    const int numero = chave.mid(25, 9).toInt();
    const bool contingencia = chave.at(34) != u'1';

    if (const auto held = FPorChave.find(chave); held != FPorChave.end()) {
        p.cStat = denegacao(held->second.cStat) ? 205 : 204;
        p.xMotivo = motivo(p.cStat);
        return p;
    }
    if (const auto held = FPorNumero.find(numeroChave(cnpj, modelo, serie, numero)); held != FPorNumero.end()) {
        p.cStat = 539;
        p.xMotivo = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe:%1]")
                        .arg(held->second);
        return p;
    }

    TRoteiro roteiro;
    if (const auto it = FRoteiroNumero.find(numero); it != FRoteiroNumero.end()) {
        roteiro = it->second;
        FRoteiroNumero.erase(it);
    } else if (!FRoteiroProximos.isEmpty()) {
        roteiro = FRoteiroProximos.takeFirst();
    }
    if (roteiro.cStat != 0 && !denegacao(roteiro.cStat)) {
        p.cStat = roteiro.cStat;
        p.xMotivo = roteiro.xMotivo.isEmpty() ? motivo(roteiro.cStat) : roteiro.xMotivo;
        return p;
    }

    p.cStat = roteiro.cStat != 0 ? roteiro.cStat : contingencia ? 150 : 100;
    p.xMotivo = roteiro.xMotivo.isEmpty() ? motivo(p.cStat) : roteiro.xMotivo;
    p.nProt = novoProtocolo();
    TDocumento doc;
    doc.chave = chave;
    doc.cnpj = cnpj;
    doc.modelo = modelo;
    doc.serie = serie;
    doc.numero = numero;
    doc.cStat = p.cStat;
    doc.nProt = p.nProt;
    doc.digVal = digest;
    doc.xml = nfe;
    doc.autorizadaEm = Clock::now();
    FPorChave[chave] = doc;
    FPorNumero[numeroChave(cnpj, modelo, serie, numero)] = chave;
    registrar(denegacao(p.cStat) ? TMudanca::Denegada : TMudanca::Autorizada, chave, p.cStat, p.nProt);
    return p;
}

QByteArray TAutoridadeSimulada::autorizar(const QString& enviNFe, bool sincrono)
{
    bool conferir = true;
    {
        std::lock_guard<std::mutex> g(FTrava);
        conferir = FConferirEsquema;
    }
    QString erro;
    if (conferir && !TValidadorXsd::validar(enviNFe.toUtf8(), PastaEsquemasNFe() + QStringLiteral("/enviNFe_v4.00.xsd"), erro))
        return utf8(RA::RetEnviNFe(225, {}, QStringLiteral("Rejeição: Falha no Schema XML do lote de NFe")));

    const QStringList notas = elementos(enviNFe, QStringLiteral("NFe"));
    const QList<RA::TDocumentoEnviado> enviados = RA::DocumentosDoLote(enviNFe);
    QList<bool> assinadas;
    for (const QString& nota : notas)
        assinadas.append(assinaturaValida(nota));

    std::lock_guard<std::mutex> g(FTrava);
    QStringList protocolos;
    QList<RA::TProtocoloResposta> respostas;
    for (qsizetype i = 0; i < enviados.size() && i < notas.size(); ++i) {
        TProtocolo p;
        if (!assinadas.at(i)) {
            p.cStat = 297;
            p.xMotivo = motivo(297);
            p.digVal = enviados.at(i).digestValue;
        } else {
            p = protocolar(notas.at(i), enviados.at(i).chave, enviados.at(i).digestValue);
        }
        RA::TProtocoloResposta r;
        r.cStat = p.cStat;
        r.xMotivo = p.xMotivo;
        r.nProt = p.nProt;
        r.digVal = p.digVal;
        respostas.append(r);
        protocolos.append(RA::ProtNFe(enviados.at(i), r, static_cast<int>(i) + 1));
    }
    if (sincrono)
        return utf8(RA::RetEnviNFeSincrono(enviNFe, 104, respostas.isEmpty() ? RA::TProtocoloResposta() : respostas.first()));
    const QString nRec = QStringLiteral("35%1").arg(++FRecibo, 13, 10, QChar(u'0'));
    FRecibos[nRec] = protocolos;
    return utf8(RA::RetEnviNFe(103, nRec));
}

QByteArray TAutoridadeSimulada::recibo(const QString& consReciNFe)
{
    const QString nRec = valor(consReciNFe, "nRec");
    std::lock_guard<std::mutex> g(FTrava);
    const auto it = FRecibos.find(nRec);
    const int cStat = it == FRecibos.end() ? 106 : 104;
    QString xml = QStringLiteral("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                 "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>")
                  + nRec + QStringLiteral("</nRec><cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>")
                  + (cStat == 104 ? QStringLiteral("Lote processado") : QStringLiteral("Lote não localizado"))
                  + QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>")
                  + DataHoraSefaz(Clock::now()) + QStringLiteral("</dhRecbto>");
    if (it != FRecibos.end())
        xml += it->second.join(QString());
    return utf8(xml + QStringLiteral("</retConsReciNFe>"));
}

QByteArray TAutoridadeSimulada::situacao(const QString& consSitNFe)
{
    const QString chave = valor(consSitNFe, "chNFe");
    std::lock_guard<std::mutex> g(FTrava);
    const auto it = FPorChave.find(chave);
    RA::TDocumentoEnviado enviado {chave, {}};
    if (it == FPorChave.end())
        return utf8(RA::RetConsSitNFe(enviado, 217, 0, {}, {},
                                      QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ")));
    const TDocumento& doc = it->second;
    enviado.digestValue = doc.digVal;
    const bool cancelada = doc.cStat == 101;
    const int protCStat = cancelada ? 100 : doc.cStat;
    return utf8(RA::RetConsSitNFe(enviado, doc.cStat, protCStat, doc.nProt, doc.eventos,
                                  cancelada ? QStringLiteral("Cancelamento de NF-e homologado") : motivo(doc.cStat)));
}

QByteArray TAutoridadeSimulada::eventos(const QString& envEvento)
{
    const QStringList pedidos = elementos(envEvento, QStringLiteral("evento"));
    std::lock_guard<std::mutex> g(FTrava);
    QList<RP::TRespostaEvento> respostas;
    QList<int> registrados; // positions of events registered, for their procEventoNFe
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        const QString& evento = pedidos.at(i);
        const QString chave = valor(evento, "chNFe");
        const QString tipo = valor(evento, "tpEvento");
        const int sequencia = valor(evento, "nSeqEvento").toInt();
        const QString marca = QStringLiteral("<tpEvento>%1</tpEvento>").arg(tipo);
        RP::TRespostaEvento r;
        r.nProt = novoProtocolo();
        const auto it = FPorChave.find(chave);
        if (it == FPorChave.end()) {
            r.cStat = 494;
            r.xMotivo = QStringLiteral("Rejeição: Chave de Acesso inexistente");
        } else {
            TDocumento& doc = it->second;
            bool repetido = false;
            for (const QString& proc : doc.eventos)
                repetido = repetido || (proc.contains(marca) && valor(proc, "nSeqEvento").toInt() == sequencia);
            if (repetido || (tipo == u"110111" && doc.cStat == 101)) {
                r.cStat = 573;
                r.xMotivo = QStringLiteral("Rejeição: Duplicidade de Evento");
            } else if (tipo == u"110111") {
                const bool noPrazo = doc.autorizadaEm.secsTo(Clock::now()) <= FPrazoCancelamento;
                r.cStat = noPrazo ? 135 : 155;
                r.xMotivo = noPrazo ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                    : QStringLiteral("Cancelamento homologado fora de prazo");
            } else {
                r.cStat = 135;
            }
        }
        if (r.cStat == 135 || r.cStat == 155)
            registrados.append(static_cast<int>(i));
        respostas.append(r);
    }
    const QString resposta = RP::RetEnvEvento(envEvento, 128, respostas);
    const QStringList retornos = elementos(resposta, QStringLiteral("retEvento"));
    for (const int i : registrados) {
        const QString& evento = pedidos.at(i);
        TDocumento& doc = FPorChave[valor(evento, "chNFe")];
        const QString tipo = valor(evento, "tpEvento");
        doc.eventos.append(QStringLiteral("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">")
                           + evento + (i < retornos.size() ? retornos.at(i) : QString())
                           + QStringLiteral("</procEventoNFe>"));
        const bool cancelamento = tipo == u"110111";
        if (cancelamento)
            doc.cStat = 101;
        registrar(cancelamento ? TMudanca::Cancelada : TMudanca::Evento, doc.chave, respostas.at(i).cStat,
                  respostas.at(i).nProt, tipo + u'/' + valor(evento, "nSeqEvento"));
    }
    return utf8(resposta);
}

QByteArray TAutoridadeSimulada::inutilizar(const QString& inutNFe)
{
    TInutilizacao faixa;
    faixa.cnpj = valor(inutNFe, "CNPJ");
    faixa.modelo = valor(inutNFe, "mod").toInt();
    faixa.serie = valor(inutNFe, "serie").toInt();
    faixa.inicio = valor(inutNFe, "nNFIni").toInt();
    faixa.fim = valor(inutNFe, "nNFFin").toInt();
    std::lock_guard<std::mutex> g(FTrava);
    for (int n = faixa.inicio; n <= faixa.fim && n - faixa.inicio < 100000; ++n) {
        if (FPorNumero.count(numeroChave(faixa.cnpj, faixa.modelo, faixa.serie, n)) != 0)
            return utf8(RP::RetInutNFe(inutNFe, 241, QStringLiteral("Rejeição: Um número da faixa já foi utilizado")));
    }
    for (const TInutilizacao& f : FInutilizadas) {
        if (f.cnpj == faixa.cnpj && f.modelo == faixa.modelo && f.serie == faixa.serie && f.inicio <= faixa.fim
            && faixa.inicio <= f.fim)
            return utf8(RP::RetInutNFe(
                inutNFe, 563, QStringLiteral("Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização")));
    }
    FInutilizadas.append(faixa);
    const QString nProt = novoProtocolo();
    registrar(TMudanca::Inutilizada, faixa.cnpj, 102, nProt,
              QStringLiteral("%1/%2/%3-%4").arg(faixa.modelo).arg(faixa.serie).arg(faixa.inicio).arg(faixa.fim));
    return utf8(RP::RetInutNFe(inutNFe, 102, QStringLiteral("Inutilização de número homologado"), nProt));
}
