#!/usr/bin/env python3
"""Makes the page's guide.html from the user's guide in Markdown.

usage: make_guide.py GUIDE.md OUTPUT.html
"""
import html
import sys

import markdown

PAGE = """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
  body {{ margin: 0 auto; max-width: 50em; padding: 8px 16px 32px; font: 16px/1.5 system-ui, sans-serif; }}
  pre {{ overflow-x: auto; background: #f4f4f4; padding: 8px; line-height: 1.25; }}
  code {{ font-family: monospace; }}
  table {{ border-collapse: collapse; display: block; overflow-x: auto; }}
  th, td {{ border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }}
  img {{ max-width: 100%; height: auto; }}
</style>
</head>
<body>
<main>
<p><a href="./">Back to QUANDOMETRIX</a></p>
{body}
</main>
</body>
</html>
"""


def main():
    source, output = sys.argv[1:3]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    title = text.splitlines()[0].lstrip("# ").strip()
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"], output_format="html")
    with open(output, "w", encoding="utf-8") as f:
        f.write(PAGE.format(title=html.escape(title), body=body))


if __name__ == "__main__":
    main()
