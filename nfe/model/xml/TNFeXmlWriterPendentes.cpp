// Rows 8 to 18 of infNFe: items, totals, transport, billing, payment and the closing groups.
// Each writer gives nothing until its group is written in its own source.
// TODO issue 14: replace each of these with the group writer in its own source file.

#include "nfe/model/xml/TNFeXmlWriter.h"

QList<TXmlElemento> TNFeXmlWriter::GerarDet()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarTotal()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarTransp()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarCobr()
{
    return {};
}

QList<TXmlElemento> TNFeXmlWriter::GerarPag()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarInfIntermed()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarInfAdic()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarExporta()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarCompra()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarCana()
{
    return {};
}

TXmlElemento TNFeXmlWriter::GerarInfRespTec()
{
    return {};
}
