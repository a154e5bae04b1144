#!/usr/bin/env python3
"""Writes hostile presentation files for timed runs of kelbris-dump.

    bench/hostile_decks.py DIR

writes into DIR:
  ranges-50.pptx     one shape with 50 paragraph build ranges of 10,000 paragraphs
  range-overflow.pptx  a paragraph build range ending at the largest int
  alternate-70000.pptx 70,000 nested mc:AlternateContent in one slide
  repeated-slide.pptx  one 8 MB slide part referenced by 5,000 slide ids
  spaces.fodp        a flat OpenDocument file of <text:s text:c="1000"/> (8 MB)
  nested-spans.fodp  70,000 nested text:span in a flat OpenDocument file
  entries-300000.pptx  300,000 empty zip entries beside a deck of 1,000 slides
  slides-5001.pptx   5,001 small slides
  groups-33.pptx     a shape inside 33 nested groups, beside a shape at the top

Then, for example:
  /usr/bin/time -f '%es %MKB' build/bin/kelbris-dump DIR/ranges-50.pptx >/dev/null
"""
import os
import random
import sys
import zipfile

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
      'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
RELS = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
ODF_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
          'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"')


def sp(shape_id, text):
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="S{shape_id}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
            f'<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>{text}</a:t></a:r></a:p></p:txBody></p:sp>')


def group(inner):
    return ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            f'<p:grpSpPr/>{inner}</p:grpSp>')


def slide(shapes, after=''):
    return f'<p:sld {NS}><p:cSld><p:spTree>{shapes}</p:spTree></p:cSld>{after}</p:sld>'


def timing(spid, ranges):
    pars = ''
    for n, (st, end) in enumerate(ranges):
        pars += (f'<p:par><p:cTn id="{n * 2 + 10}"><p:childTnLst><p:par><p:cTn id="{n * 2 + 11}" presetID="1" '
                 'presetClass="entr" nodeType="clickEffect"><p:childTnLst><p:set><p:cBhvr><p:tgtEl>'
                 f'<p:spTgt spid="{spid}"><p:txEl><p:pRg st="{st}" end="{end}"/></p:txEl></p:spTgt>'
                 '</p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>')
    return ('<p:timing><p:tnLst><p:par><p:cTn id="1" nodeType="tmRoot"><p:childTnLst><p:seq>'
            f'<p:cTn id="2" nodeType="mainSeq"><p:childTnLst>{pars}</p:childTnLst></p:cTn></p:seq>'
            f'</p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst><p:bldP spid="{spid}" build="p"/>'
            '</p:bldLst></p:timing>')


def write_pptx(path, slides, slide_ids=None, extra_entries=0):
    """slides: list of slide XML; slide_ids: slide index referenced by each id."""
    if slide_ids is None:
        slide_ids = range(len(slides))
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml',
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Override PartName="/ppt/presentation.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>')
        z.writestr('_rels/.rels', RELS + f'<Relationship Id="rId1" Type="{REL}officeDocument" '
                   'Target="ppt/presentation.xml"/></Relationships>')
        ids = ''.join(f'<p:sldId id="{256 + n}" r:id="rId{100 + i}"/>' for n, i in enumerate(slide_ids))
        z.writestr('ppt/presentation.xml', f'<p:presentation {NS}><p:sldIdLst>{ids}</p:sldIdLst></p:presentation>')
        rels = ''.join(f'<Relationship Id="rId{100 + i}" Type="{REL}slide" Target="slides/slide{i + 1}.xml"/>'
                       for i in range(len(slides)))
        z.writestr('ppt/_rels/presentation.xml.rels', RELS + rels + '</Relationships>')
        for i, xml in enumerate(slides):
            z.writestr(f'ppt/slides/slide{i + 1}.xml', xml)
        for i in range(extra_entries):
            z.writestr(f'junk/{i}', '')


def write_text(path, text):
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def flat_odf(page_content):
    return (f'<?xml version="1.0"?><office:document {ODF_NS} office:mimetype="application/'
            'vnd.oasis.opendocument.presentation"><office:body><office:presentation>'
            f'<draw:page>{page_content}</draw:page></office:presentation></office:body></office:document>')


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    paragraphs = '<a:p><a:r><a:t>p</a:t></a:r></a:p>' * 10
    body = ('<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>'
            f'<p:txBody><a:bodyPr/>{paragraphs}</p:txBody></p:sp>')
    write_pptx(f'{out}/ranges-50.pptx',
               [slide(body, timing(3, [(n * 10000, n * 10000 + 10000) for n in range(50)]))])
    write_pptx(f'{out}/range-overflow.pptx', [slide(body, timing(3, [(2147473647, 2147483647)]))])
    depth = 70000
    # Varied letters, so a part is not refused for its compression ratio.
    rng = random.Random(1)
    alternate = '<mc:AlternateContent><mc:Fallback>' * depth + sp(2, 'deep') + \
        '</mc:Fallback></mc:AlternateContent>' * depth
    padding = ''.join(rng.choice('abcdefghij ') for _ in range(60000))
    write_pptx(f'{out}/alternate-70000.pptx', [slide(sp(1, padding) + alternate)])
    big = ''.join(rng.choice('abcdefghij ') for _ in range(8 << 20))
    write_pptx(f'{out}/repeated-slide.pptx', [slide(sp(2, big))], slide_ids=[0] * 5000)
    write_text(f'{out}/spaces.fodp',
               flat_odf('<draw:custom-shape><text:p>' + '<text:s text:c="1000"/>' * ((8 << 20) // 22) +
                        '</text:p></draw:custom-shape>'))
    write_text(f'{out}/nested-spans.fodp',
               flat_odf('<draw:custom-shape><text:p>' + '<text:span>' * depth + 'deep' + '</text:span>' * depth +
                        '</text:p></draw:custom-shape>'))
    write_pptx(f'{out}/entries-300000.pptx', [slide(sp(2, f'slide {i}')) for i in range(1000)],
               extra_entries=300000)
    write_pptx(f'{out}/slides-5001.pptx', [slide(sp(2, f'slide {i}')) for i in range(5001)])
    nested = sp(2, 'deep')
    for _ in range(33):
        nested = group(nested)
    write_pptx(f'{out}/groups-33.pptx', [slide(sp(1, 'top') + nested)])


if __name__ == '__main__':
    main()
